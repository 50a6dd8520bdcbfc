#pragma once
// The type filter of a register (persons, companies): a combo box whose first entry shows every
// type ("< alle Personen >") and whose other entries are the types of a lookup list. "All" is no
// type at all (std::nullopt), never a magic number. The user's choice is announced by typeChosen;
// a form whose change fails calls revert() to show the filter it still applies.
// In a .ui file: a QComboBox promoted to kit::TypeFilter, header "kit/typefilter.h".

#include "host/shellware/tstrings.h"

#include <QComboBox>
#include <optional>

namespace kit {

class TypeFilter : public QComboBox
{
    Q_OBJECT
public:
    explicit TypeFilter(QWidget *parent = nullptr);

    // The entries: `allText` first, then the texts of `types`. The chosen type stays chosen when
    // `types` still has it; otherwise "all" is chosen. Returns false in that case, when a type
    // was chosen before and is gone now.
    bool setTypes(const QString &allText, const TStrings &types);
    // The chosen type, nullopt for "all".
    std::optional<int> type() const;
    // The chosen type, `all` for "all" (for SQL texts and stored settings).
    int typeOr(int all) const { return type().value_or(all); }
    // Chooses `type` (nullopt or a type not listed: "all") without announcing it.
    void setType(std::optional<int> type);
    // Chooses an entry by position (0 is "all") without announcing it.
    void setEntry(int index);
    // Back to the entry the form applied last (after a failed change).
    void revert();
    // The base name of an export file: `all` while "all" is chosen, else the chosen entry's text
    // without "<", ">" and with "/" as "-".
    QString fileBaseName(const QString &all) const;
    // The form applied the current entry (revert() comes back to it).
    void accept() { m_applied = currentIndex(); }

signals:
    // The user chose an entry; the form applies it, then calls accept() (or revert() on failure).
    void typeChosen(std::optional<int> type);

private:
    TStrings m_types;
    int m_applied = 0;
};

} // namespace kit
