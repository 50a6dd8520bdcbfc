#pragma once
// The calendar button beside a date edit: a calendar drops down under the button and the day
// clicked there is written into the edit.

#include <functional>

class QLineEdit;
class QToolButton;

void ShowDatePopup(QToolButton *button, QLineEdit *edit, const std::function<void()> &picked = {});
