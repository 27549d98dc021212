#pragma once

#include <QLabel>
#include <QTextDocument>

// Sizes a label to its text as QLabel::adjustSize does. A label of plain text, without word
// wrap, frame, margins, indent or a shortcut, is measured once: the label's own size hint
// measures its text three times (for its size hint and its minimum size hint). Any other
// label is left to adjustSize.
inline void fitToText(QLabel& label)
{
    const QString text = label.text();
    const bool plain
        = label.textFormat() == Qt::PlainText || (label.textFormat() == Qt::AutoText && !Qt::mightBeRichText(text));
    const bool shortcut = label.buddy() && text.contains(u'&');
    if (!plain || shortcut || label.wordWrap() || label.frameWidth() != 0 || label.margin() != 0 || label.indent() > 0
        || !label.contentsMargins().isNull()) {
        label.adjustSize();
        return;
    }
    label.ensurePolished();
    // Centring is left out as QLabel leaves it out for the size: it only moves the text.
    const int flags = (label.alignment() | Qt::TextExpandTabs) & ~(Qt::AlignVCenter | Qt::AlignHCenter);
    label.resize(
        label.fontMetrics().boundingRect(0, 0, 2000, 2000, flags, text).size().expandedTo(label.minimumSize()));
}
