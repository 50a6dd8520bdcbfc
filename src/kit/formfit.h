#pragma once
// Window sizes that show their content: fields keep room for a readable value when a window is
// at its minimum size, and grid columns are never narrower than their heading, also while the
// grid is empty.

#include <QList>
#include <QTableView>

class QLineEdit;
class QSplitter;

namespace kit {

// The width a line edit needs to show `chars` digits whole (frame and text margins included).
int WidthForChars(const QLineEdit *e, int chars);
// Keeps room for `chars` digits in `e` (never less than it has).
void SetMinimumChars(QLineEdit *e, int chars);
// Every line edit and combo box below `root` keeps room for `chars` characters, a line edit with
// a shorter maximum length for that many. Call it when the window's widgets are built.
void KeepFieldsReadable(QWidget *root, int chars = 10);

// Keeps every column of `grid` at least as wide as its heading, now and whenever the model is
// reset or gets columns. When the columns appear they start `chars[i]` average characters wide
// (or their heading's width). Call it after the grid got its model.
void FitColumns(QTableView *grid, const QList<int> &chars = {});
// The width `grid` needs to show all its columns side by side (frame and scroll bar included).
int FullWidth(const QTableView *grid);

// When `split` is first shown, its panes start at the widths they ask for (their size hints);
// more room is shared by the stretch factors. Without this a splitter shares the room by the
// hints its panes had when they were added, before their grids had columns.
void SplitByHints(QSplitter *split);

// A list grid that asks for the room to show all its columns side by side, so that a window
// opened at its size hint shows every column whole. It can still be made narrower (it scrolls).
class ListGrid : public QTableView
{
public:
    using QTableView::QTableView;
    QSize sizeHint() const override;
};

} // namespace kit
