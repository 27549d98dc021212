#pragma once

#include "ui/Document.h"
#include "ui/Report.h"

#include <QRect>
#include <QSize>

class QPainter;
class QPaintDevice;

// Lays out and paints a report on one A4 portrait page, on any painter: a PDF writer, a
// printer, an image. The page is laid out in units of 1/150 inch.
namespace report {

using document::pageUnits;
using document::unitsPerInch;

// Where the pictures lie on the page, in units.
struct PageLayout {
    QRect chart; // the chart's canvas; the chart's origin is 20 units right and 10 down of it
    QRect dial;
};

// Paints the page in units of the painter's current coordinates.
PageLayout paintPage(QPainter& painter, const Report& r);

using document::scaleFor;

// Paints the page on the device with its own painter, from the device's top-left corner.
PageLayout paintOn(QPaintDevice& device, const Report& r);

} // namespace report
