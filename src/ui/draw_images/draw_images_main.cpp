// Draws the program's pictures into a folder as PNG files, named after
// their resource numbers: vireo_draw_images <folder>
// The program carries the files as Qt resources (resources/images.qrc); run
// this after changing a drawing and commit the files it writes.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "layout/dialog_units.h"
#include "ui/draw_images/row_pictures.h"
#include "ui/draw_images/window_pictures.h"
#include "ui/mode_record.h"

namespace {

using namespace vireo;

constexpr int kModeButtonHeight = 13;
// A push button keeps this much of its face for its frame.
const QSize kButtonFrame(6, 4);

struct LampFile {
  drawing::LampColour colour;
  const char* name;
};
constexpr LampFile kLamps[] = {
    {drawing::LampColour::Green, "bitmap132-lamp-ns-lookup-on"},
    {drawing::LampColour::Off, "bitmap133-lamp-off"},
    {drawing::LampColour::Magenta, "bitmap134-lamp-send-thread-on"},
    {drawing::LampColour::Cyan, "bitmap135-lamp-receive-thread-on"},
    {drawing::LampColour::Yellow, "bitmap136-lamp-waiting-data-on"},
};
constexpr int kLampDu = 9;

constexpr int kIconSides[] = {16, 24, 32, 48, 64, 128, 256};

class Writer {
 public:
  explicit Writer(const QDir& folder) : folder_(folder) {}

  void Write(const QString& name, const QImage& image) {
    const QString path = folder_.filePath(name + QStringLiteral(".png"));
    if (!image.save(path, "PNG")) {
      std::fprintf(stderr, "vireo_draw_images: cannot write %s\n", qPrintable(path));
      failed_ = true;
      return;
    }
    std::printf("%s %dx%d\n", qPrintable(path), image.width(), image.height());
  }

  // The picture at the plain and at double density; Qt picks the @2x file
  // on a high-density screen.
  template <typename Draw>
  void WriteBoth(const QString& name, Draw draw) {
    Write(name, draw(1.0));
    Write(name + QStringLiteral("@2x"), draw(2.0));
  }

  bool Failed() const { return failed_; }

 private:
  QDir folder_;
  bool failed_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  // The button faces hold text measured at the standard 96-dpi metrics,
  // which the offscreen platform gives whatever the desktop's settings.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QGuiApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: vireo_draw_images <folder>\n");
    return 2;
  }
  const QDir folder(QString::fromLocal8Bit(argv[1]));
  if (!folder.exists()) {
    std::fprintf(stderr, "vireo_draw_images: no folder %s\n", argv[1]);
    return 2;
  }
  const qreal dpi = QGuiApplication::primaryScreen()->logicalDotsPerInch();
  if (dpi != 96.0) {
    std::fprintf(stderr, "vireo_draw_images: the screen has %.0f dpi, not 96\n", dpi);
    return 1;
  }

  const QFont font = DialogFont(10);
  const DialogUnits units(font);
  Writer writer(folder);

  writer.WriteBoth(QStringLiteral("bitmap131-row-icons"),
                   [](qreal ratio) { return drawing::RowPictureStrip(ratio); });

  const int lampSide = std::min(units.X(kLampDu), units.Y(kLampDu)) - 1;
  for (const LampFile& lamp : kLamps) {
    writer.WriteBoth(QString::fromLatin1(lamp.name),
                     [&](qreal ratio) { return drawing::Lamp(lamp.colour, lampSide, ratio); });
  }

  for (const ModeRecord& mode : ModeRecords()) {
    const ModeButtonLook& button = mode.button;
    const QSize face =
        units.Rect(button.x, 0, button.width, kModeButtonHeight).size() - kButtonFrame;
    for (bool selected : {false, true}) {
      writer.WriteBoth(ModeImageName(button, selected), [&](qreal ratio) {
        return drawing::ModeButtonFace(button.picture, mode.caption, selected, face, font, ratio);
      });
    }
  }

  writer.Write(QStringLiteral("cursor104-list"), drawing::ListCursor());
  for (int side : kIconSides) {
    writer.Write(QStringLiteral("icon128-vireo-%1").arg(side), drawing::ApplicationIcon(side));
  }
  return writer.Failed() ? 1 : 0;
}
