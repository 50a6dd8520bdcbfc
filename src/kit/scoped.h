#pragma once
// Scoped helpers of the form code: each undoes itself when the scope ends, also on an exception.

#include "host/shellware/systools.h"
#include "host/shellware/win95form.h"

namespace kit {

// The form lock: dataset handlers of the form return at once while it is held (Lock(true) now,
// Lock(false) when the scope ends).
class FormLock
{
public:
    explicit FormLock(TWin95Form *form) : m_form(form) { m_form->Lock(true); }
    ~FormLock() { m_form->Lock(false); }
    FormLock(const FormLock &) = delete;
    FormLock &operator=(const FormLock &) = delete;

private:
    TWin95Form *m_form;
};

// The wait cursor for a long step.
class WaitCursor
{
public:
    WaitCursor() { Systools::WaitCursor(); }
    ~WaitCursor() { Systools::RestoreCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

} // namespace kit
