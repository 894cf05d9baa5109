// The program's pictures come from its resources: a missing or misnamed
// file, or one drawn for another size than its control, fails here rather
// than showing a blank.
#include <QImage>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "ui/cvireo_dlg.h"
#include "layout/dialog_units.h"
#include "ui/images.h"
#include "ui/lamp.h"
#include "ui/row_icons.h"

namespace vireo {
namespace {

constexpr ToolMode kModes[] = {kConnectionTest, kHostSearch, kRouteTrace, kNameLookup,
                               kServiceSearch};

// Whether the icon holds a picture of exactly `size` at the given density.
bool HasExactly(const QIcon& icon, QSize size, qreal ratio) {
  const QPixmap pixmap = icon.pixmap(size, ratio);
  return !pixmap.isNull() && pixmap.size() == size * ratio && pixmap.devicePixelRatio() == ratio;
}

class ImageResourcesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(settingsDir_.isValid());
    settings_.WriteInt("Interface", "ecf", 1);
    window_ = std::make_unique<CVireoDlg>(
        settings_, [](const SettingsStore&, const ToolParameters&) {
          return static_cast<CToolThread*>(nullptr);
        });
  }

  QTemporaryDir settingsDir_;
  SettingsStore settings_{settingsDir_.filePath(QStringLiteral("vireo.INI")).toStdString()};
  std::unique_ptr<CVireoDlg> window_;
};

TEST_F(ImageResourcesTest, EachModeButtonHasANormalAndARedSelectedFaceOfItsIconSize) {
  for (ToolMode mode : kModes) {
    SCOPED_TRACE(mode);
    const QSize size = window_->ModeButton(mode)->iconSize();
    const QIcon normal = ModeButtonIcon(mode, false);
    const QIcon selected = ModeButtonIcon(mode, true);
    for (qreal ratio : {1.0, 2.0}) {
      EXPECT_TRUE(HasExactly(normal, size, ratio)) << ratio;
      EXPECT_TRUE(HasExactly(selected, size, ratio)) << ratio;
    }
    const QImage normalFace = normal.pixmap(size).toImage();
    const QImage selectedFace = selected.pixmap(size).toImage();
    auto hasRed = [](const QImage& image) {
      for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
          const QColor c = image.pixelColor(x, y);
          if (c.alpha() > 200 && c.red() > 150 && c.green() < 60 && c.blue() < 60) return true;
        }
      }
      return false;
    };
    EXPECT_TRUE(hasRed(selectedFace));
    EXPECT_NE(normalFace, selectedFace);
    EXPECT_EQ(normalFace.pixelColor(0, 0).alpha(), 0) << "the button shows through";
  }
  // The window shows the selected face on the current mode's button only.
  const QSize size = window_->ModeButton(kHostSearch)->iconSize();
  window_->SwitchMode(kHostSearch);
  for (ToolMode mode : kModes) {
    EXPECT_EQ(window_->ModeButton(mode)->icon().pixmap(size).toImage(),
              ModeButtonIcon(mode, mode == kHostSearch).pixmap(size).toImage())
        << mode;
  }
}

TEST_F(ImageResourcesTest, LampsHaveAnOffAndFourDistinctOnImagesOfTheLampSize) {
  const DialogUnits units(window_->font());
  const int side = std::min(units.X(9), units.Y(9)) - 1;
  std::vector<QImage> seen;
  for (LampImage image : {LampImage::Off, LampImage::Green, LampImage::Yellow, LampImage::Magenta,
                          LampImage::Cyan}) {
    SCOPED_TRACE(static_cast<int>(image));
    for (qreal ratio : {1.0, 2.0}) EXPECT_TRUE(HasExactly(LampIcon(image), QSize(side, side), ratio));
    const QImage face = LampPixmap(image, side).toImage();
    for (const QImage& other : seen) EXPECT_NE(face, other);
    seen.push_back(face);
  }
  // Off at first; lit, a lamp shows its own image.
  EXPECT_EQ(window_->LampControl(1)->pixmap().toImage(), seen[0]);
  window_->HandleToolLamp(1, 1);
  EXPECT_EQ(window_->LampControl(1)->pixmap().toImage(), seen[1]);
}

TEST_F(ImageResourcesTest, ElevenDistinctRowIconsOfThirteenPixelsAtBothDensities) {
  std::vector<QImage> images;
  for (int state = 0; state < kRowIconCount; ++state) {
    SCOPED_TRACE(state);
    for (qreal ratio : {1.0, 2.0}) EXPECT_TRUE(HasExactly(RowIcon(state), QSize(13, 13), ratio));
    ASSERT_EQ(RowIconPixmap(state).size(), QSize(13, 13));
    // White ground is transparent, and the drawing is not.
    const QImage image = RowIconPixmap(state).toImage();
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
    for (const QImage& other : images) EXPECT_NE(image, other);
    images.push_back(image);
    int opaque = 0;
    for (int y = 0; y < 13; ++y) {
      for (int x = 0; x < 13; ++x) opaque += image.pixelColor(x, y).alpha() == 255;
    }
    EXPECT_GE(opaque, 30);
  }
  // A row state outside the image list shows no icon.
  EXPECT_TRUE(RowIcon(-1).isNull());
  EXPECT_TRUE(RowIcon(kRowIconCount).isNull());
}

TEST_F(ImageResourcesTest, ListCursorAndProgramIcon) {
  EXPECT_EQ(ListCursorPixmap().size(), QSize(32, 32));
  // The hot spot is the arrow's tip, the first pixel.
  EXPECT_EQ(ListCursor().hotSpot(), QPoint(0, 0));
  EXPECT_FALSE(ListCursor().pixmap().isNull());
  EXPECT_GT(ListCursorPixmap().toImage().pixelColor(0, 0).alpha(), 0);
  const QList<QSize> sizes = ApplicationIcon().availableSizes();
  for (int side : {16, 24, 32, 48, 64, 128, 256}) {
    EXPECT_TRUE(sizes.contains(QSize(side, side))) << side;
  }
  EXPECT_FALSE(window_->windowIcon().isNull());
}

}  // namespace
}  // namespace vireo
