#pragma once

#include "chart/UOEEChart.h"
#include "platform/DateTime.h"
#include "platform/gui/SmoothGauge.h"
#include "ui/Recalculation.h"

#include <QColor>
#include <QImage>
#include <QString>
#include <vector>

// The printed and copied report of one recalculation: every input and result in the texts
// the window shows, free of widgets. ReportPainter draws it on paper, the clipboard takes
// its text, table and chart.
namespace report {

struct Row {
    QString name;
    QString value;
    QString unit; // empty for a value that carries its own
    QString detail; // minutes also as days, hours and minutes
    QColor color; // of the value; invalid for black
};

struct Report {
    QString title;
    platform::TDateTime made = 0;
    QString madeAt; // "Sporządzono: <date> <time>"
    std::vector<Row> inputs;
    QString consistency; // the window's line; "\r\n" between its two lines
    bool consistent = true;
    std::vector<Row> results;
    QString oee; // OEE as the calculation writes it
    QString oeeBand; // its world-class band in words
    QColor oeeColor; // the band's colour
    QString formulas; // the window's formula mark-up
    TOEEChart chart;
    platform::TGaugeFace dial;
    QString footer;
};

// The report of the recalculation of `in`, made at `madeAt`, with the dial drawn as `dial`
// (its value becomes the run's OEE). Raises the division error as the recalculation does
// for a breakdown count of 0.
Report build(const recalculation::Inputs& in, const platform::TGaugeFace& dial, platform::TDateTime madeAt);

// One "name<TAB>value" line per input and result (the unit in brackets after the name).
QString plainText(const Report& r);
// The same rows as an HTML table, for a mail or a document.
QString htmlTable(const Report& r);
// The chart as the window draws it, on white, at `scale` device pixels per pixel of the
// window's picture (a screen's device pixel ratio): at 1 the very pixels of the window's
// picture, at any other scale drawn at that resolution and marked as 96 x scale dots per
// inch, so that it keeps its size on paper and in documents.
QImage chartImage(const Report& r, double scale = 1);

// "raport-OEE-<yyyy-MM-dd_HH-mm-ss>.<suffix>".
QString fileName(platform::TDateTime madeAt, const QString& suffix);

} // namespace report
