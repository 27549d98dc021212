/*
 * Declares the QtTest slots for the markup parser, plain text and layout checks; each _data slot
 * supplies rows to the slot of the same name.
 */
#pragma once

#include <QObject>

class TestMarkup : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void parse_data();
    void parse();
    void plainTextKeepsEveryCharacter();
    void hostileTextParsesInOnePass();
    void indentMovesOnlyForward();
    void sizeFollowsLinesAndSpacing_data();
    void sizeFollowsLinesAndSpacing();
    void styleReachesFragments();
    void widthsKeptFromAnEarlierLayoutMatchTheFont_data();
    void widthsKeptFromAnEarlierLayoutMatchTheFont();
    void keptShapesPaintAsTheText_data();
    void keptShapesPaintAsTheText();
    void linkAtFindsOnlyLinks();
};
