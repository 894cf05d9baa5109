#include "settings/field_rules.h"
#include "settings/numeric_field.h"
#include "settings/spin_control.h"

#include <QApplication>
#include <QLineEdit>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <climits>

namespace vireo {
namespace {

TEST(FieldRulesTest, LeadingDecimalReadsSignAndDigitsAtTheStart) {
  struct Case {
    const char* text;
    int expected;
  };
  const Case cases[] = {{"42", 42},   {"  -17", -17}, {"+8x", 8},
                        {"12 34", 12}, {"abc", 0},    {"", 0},
                        {"-", 0},     {"99999999999", INT_MAX}, {"-99999999999", INT_MIN}};
  for (const Case& c : cases) EXPECT_EQ(ParseLeadingDecimal(c.text), c.expected) << c.text;
}

TEST(FieldRulesTest, WholeDecimalAcceptsOnlyANumberWithBlanksAround) {
  int value = -1;
  EXPECT_TRUE(ParseWholeDecimal(" 250 ", value));
  EXPECT_EQ(value, 250);
  for (const char* text : {"", " ", "12a", "a12", "1 2", "-"}) {
    value = -1;
    EXPECT_FALSE(ParseWholeDecimal(text, value)) << text;
    EXPECT_EQ(value, -1);
  }
}

TEST(FieldRulesTest, ClampBeepsOnlyOutsideTheRange) {
  EXPECT_EQ(ClampToRange(0, 1, 1000).value, 1);
  EXPECT_TRUE(ClampToRange(0, 1, 1000).beep);
  EXPECT_EQ(ClampToRange(100000, 10, 30000).value, 30000);
  EXPECT_TRUE(ClampToRange(100000, 10, 30000).beep);
  EXPECT_EQ(ClampToRange(0, 0, 1024).value, 0);
  EXPECT_FALSE(ClampToRange(0, 0, 1024).beep);
  EXPECT_FALSE(ClampToRange(1024, 0, 1024).beep);
}

TEST(FieldRulesTest, AccelStepGrowsWithTheTimeAnArrowIsHeld) {
  const std::vector<SpinAccel> testCount = {{0, 1}, {1, 10}, {2, 50}, {3, 100}};
  EXPECT_EQ(AccelStep(testCount, 0), 1);
  EXPECT_EQ(AccelStep(testCount, 999), 1);
  EXPECT_EQ(AccelStep(testCount, 1000), 10);
  EXPECT_EQ(AccelStep(testCount, 2500), 50);
  EXPECT_EQ(AccelStep(testCount, 60000), 100);
  EXPECT_EQ(AccelStep({{0, 4}, {1, 8}}, 0), 4);
  EXPECT_EQ(AccelStep({}, 5000), 1);
}

TEST(FieldRulesTest, PortsAreTrimmedReadAndHeldToTheirRange) {
  EXPECT_EQ(ParsePortText(" 80 "), 80);
  EXPECT_EQ(ParsePortText("70000"), 65534);
  EXPECT_EQ(ParsePortText("0"), 1);
  EXPECT_EQ(ParsePortText(""), 1);
  EXPECT_EQ(PortToPosition(1), -32766);
  EXPECT_EQ(PortToPosition(65534), 32767);
  EXPECT_EQ(PositionToPort(PortToPosition(443)), 443);
}

TEST(FieldRulesTest, SpanRuleMovesTheOtherPortTo2999AwayOnItsSide) {
  struct Case {
    int set, other, expected;
  };
  const Case cases[] = {{5000, 255, 2001},   {300, 3300, 3299}, {3300, 300, 301},
                        {100, 3099, 3099},   {3099, 100, 100},  {65534, 1, 62535},
                        {1, 65534, 3000},    {500, 500, 500}};
  for (const Case& c : cases)
    EXPECT_EQ(ApplyPortSpan(c.set, c.other), c.expected) << c.set << " / " << c.other;
}

}  // namespace
}  // namespace vireo

// The wheel steps a field as far as one press of its arrows, over the arrows
// and over the edit box alike; parts of a notch add up.
TEST(NumericFieldWheel, ANotchStepsAsFarAsAnArrowPress) {
  struct Case {
    const char* what;
    bool overEdit;
    std::vector<int> deltas;
    int expected;
  } cases[] = {{"one notch up over the arrows", false, {120}, 104},
               {"two notches down over the edit box", true, {-240}, 92},
               {"two half notches make one", true, {60, 60}, 104},
               {"one half notch does nothing", false, {60}, 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QWidget parent;
    vireo::NumericField field(&parent, 0, 1000, {{0, 4}, {1, 8}});
    field.SetPosition(100);
    QWidget* target = c.overEdit ? static_cast<QWidget*>(field.Edit()) : field.Spin();
    for (int delta : c.deltas) {
      QWheelEvent wheel(QPointF(2, 2), QPointF(2, 2), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                        Qt::NoScrollPhase, false);
      QApplication::sendEvent(target, &wheel);
    }
    EXPECT_EQ(field.Position(), c.expected);
  }
}
