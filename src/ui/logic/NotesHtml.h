#pragma once
// The rules of HTML notes that need no widget: how the stored text becomes the document the editor
// loads (a style head that keeps paragraphs tight, and the body around a fragment), what the editor
// gives back (the inner HTML of the body), and which resources a note may load. A note may show
// pictures that sit beside its document; nothing else is ever read: no network, no file outside the
// document's folder, and nothing at all while the document has no folder yet.
#include <QString>
#include <QUrl>

namespace ordexa {

// The head every note is shown with.
QString notesStyleHead();
// `text` as the editor loads it: the head in front of a text that begins with a body tag (any case,
// after blanks), else the head, then the text inside BODY tags.
QString wrapNotesHtml(const QString& text);
// What lies between the body's opening tag and its closing tag; the whole text without a body.
QString bodyInnerHtml(const QString& html);

// The local file `url` (absolute, or relative to the document's folder) names when it lies inside
// `documentFolder` once links and ".." are resolved; empty otherwise. An empty folder allows nothing.
QString notesResourceFile(const QUrl& url, const QString& documentFolder);

} // namespace ordexa
