/*
 * Declares two Qt Test classes whose private slots QtTest discovers through the meta-object and
 * runs in declaration order. TestWidgets covers several widget kinds and holds one shared widget
 * between tests. TestErrorHandler covers error reporting with no shared state.
 */
#pragma once

#include <QObject>
#include <QWidget>
#include <memory>

class TestWidgets : public QObject {
    Q_OBJECT

private Q_SLOTS:
    /* QtTest calls initTestCase once before the first test and cleanupTestCase once after the
       last; init and cleanup wrap every single test function. */
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    /* Each slot ending in _data fills a table whose rows QtTest feeds, one run per row, to the
       slot of the same name without the suffix. */
    void spinEditReadsItsText_data();
    void spinEditReadsItsText();
    void spinEditSetValueClampsAndSignalsRealChanges();
    void spinEditTypingSignalsEveryKeystroke();
    void spinEditStepsApplyTheRange();
    void spinEditFocusLossAppliesTheRange_data();
    void spinEditFocusLossAppliesTheRange();
    void spinEditHintFollowsShowHint();

    void advSpinEditShowsTwoDecimals_data();
    void advSpinEditShowsTwoDecimals();
    void advSpinEditReadsTheShownNumber_data();
    void advSpinEditReadsTheShownNumber();
    void advSpinEditStepsAndClampsOnFocusLoss();
    void advSpinEditKeepsASaneLength();

    void labelSizesItselfToItsText();
    void labelOpensLinksOnLeftPress();
    void labelIsTransparent();
    void labelShowsEachNewTextOnScreen();

    void comboSelectionSignalsUserChangesOnly();
    void comboDropsItsListBelowTheBox();
    void comboBoxShowsTheMarkup();

    void gaugeAngles_data();
    void gaugeAngles();
    void gaugeValueText_data();
    void gaugeValueText();
    void gaugeBandShowsTheZones();
    void gaugeRepaintEqualsAFreshDial_data();
    void gaugeRepaintEqualsAFreshDial();
    void gaugeFirstPaintTakesLayersDrawnElsewhere_data();
    void gaugeFirstPaintTakesLayersDrawnElsewhere();

    void statusBarPanelsAndLinks();

    void buttonClicksByMouseAndKeyboard();
    void buttonPopUpGoDropsTheMenuOnLeftPressOnly();
    void buttonGlyphOnEitherSide();
    void buttonCaptionFollowsTextAndFont();
    void buttonHotTrackingAndFocusRect();
    void buttonSchemesDiffer();

    void shapeOutlinesItsRectangle();

private:
    /* Held by unique_ptr, so the widget is deleted on reset or with the test object. */
    std::unique_ptr<QWidget> host_;
};

/* Without init or cleanup slots, each test here must set up and tear down its own state. */
class TestErrorHandler : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void errorInClickHandlerIsReported_data();
    void errorInClickHandlerIsReported();
    void errorInChangeHandlerKeepsTheFieldWorking();
    void realBoxShowsTheTextUntilOk();
};
