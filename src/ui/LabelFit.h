#pragma once

#include <QLabel>

// Sizes a label of plain text, without word wrap, frame, margin or indent, to its text as
// QLabel::adjustSize does, measuring the text once: the label's own size hint measures it
// three times (for its size hint and its minimum size hint).
inline void fitToText(QLabel& label)
{
    label.ensurePolished();
    // Centring is left out as QLabel leaves it out for the size: it only moves the text.
    const int flags = (label.alignment() | Qt::TextExpandTabs) & ~(Qt::AlignVCenter | Qt::AlignHCenter);
    label.resize(
        label.fontMetrics().boundingRect(0, 0, 2000, 2000, flags, label.text()).size().expandedTo(label.minimumSize()));
}
