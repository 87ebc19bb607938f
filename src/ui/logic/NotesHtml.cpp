#include "ui/logic/NotesHtml.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace ordexa {

QString notesStyleHead() {
    return QStringLiteral("<HEAD><style type=\"text/css\">  p {margin-top: 0px; margin-bottom: 0px}</style></HEAD>");
}

QString wrapNotesHtml(const QString& text) {
    if (text.trimmed().startsWith(QStringLiteral("<body>"), Qt::CaseInsensitive))
        return notesStyleHead() + text;
    return notesStyleHead() + QStringLiteral("<BODY>") + text + QStringLiteral("</BODY>");
}

QString bodyInnerHtml(const QString& html) {
    static const QRegularExpression open(QStringLiteral("<body(\\s[^>]*)?>"),
                                         QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression close(QStringLiteral("</body\\s*>"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch start = open.match(html);
    if (!start.hasMatch())
        return html;
    const qsizetype from = start.capturedEnd();
    qsizetype to = html.size();
    QRegularExpressionMatchIterator it = close.globalMatch(html, from);
    // The last closing tag: a note may quote one in its text.
    while (it.hasNext())
        to = it.next().capturedStart();
    QString inner = html.mid(from, to - from);
    // The editor starts the body on a line of its own.
    if (inner.startsWith(QLatin1Char('\n')))
        inner.remove(0, 1);
    return inner;
}

QString notesResourceFile(const QUrl& url, const QString& documentFolder) {
    if (documentFolder.isEmpty())
        return {};
    QString path;
    if (url.isRelative() && url.host().isEmpty()) {
        path = QDir(documentFolder).filePath(url.path());
    } else if (url.isLocalFile() && url.host().isEmpty()) {
        path = url.toLocalFile();
    } else {
        return {};
    }
    const QString folder = QFileInfo(documentFolder).canonicalFilePath();
    const QString file = QFileInfo(path).canonicalFilePath();
    if (folder.isEmpty() || file.isEmpty() || !QFileInfo(file).isFile())
        return {};
    if (!file.startsWith(folder + QLatin1Char('/')))
        return {};
    return file;
}

} // namespace ordexa
