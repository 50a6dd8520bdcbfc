#pragma once
// A note sent as an e-mail: the "mailto:" address the mail program is opened with. Address,
// subject and text are percent-encoded part by part (RFC 6068), so whatever a note says stays in
// its subject or body: an "&", "?" or "#" in it never starts another header, line breaks become
// "%0D%0A" and umlauts their UTF-8 bytes.

#include <QString>
#include <QUrl>

// "mailto:<address>?subject=<subject>&body=<text>", every part encoded.
QUrl NoteMailUrl(const QString &address, const QString &subject, const QString &text);

// Hands the note's mail address to the system's mail program; false when none could be opened.
bool OpenNoteMail(const QString &address, const QString &subject, const QString &text);
