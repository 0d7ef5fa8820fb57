/*
 * Runs the two children that the startup bench times: one drives the setup program's own entry
 * steps, the other builds a matching window directly in Qt Widgets. Both mark their window's first
 * paint by writing 'P' on standard output through FirstPaint. Each then writes 'I' once the
 * picture of the day is on screen, and quits. SetupChild waits for the form's decoder to go idle
 * through AfterPicture, and ends with 5 and a report on standard error when no picture was shown.
 * ReferenceChild reads the hives of the Wine prefix and decodes the JPEG before it makes the
 * window, then shows the window maximised.
 */
#include "bench/startup_children.h"

#include <turbojpeg.h>
#include <unistd.h>

#include <QApplication>
#include <QEvent>
#include <QFontDatabase>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/Entry.h"
#include "picture/core/Fitting.h"
#include "picture/client/Decoder.h"
#include "picture/client/HostClient.h"
#include "platform/gui/application/Forms.h"
#include "platform/system/Files.h"
#include "platform/system/Paths.h"
#include "setup_window/Frame.h"
#include "setup_window/MainIcon.xpm"

namespace fs = std::filesystem;

namespace startup {
namespace {

// Reports the first paint of a widget on stdout, then has `quit` run.
class FirstPaint : public QObject {
 public:
  // The filter is installed at construction, so the object must exist before the widget's first
  // paint to see it. It does not own the widget.
  FirstPaint(QWidget* widget, std::function<void()> quit) : quit_(std::move(quit)) { widget->installEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // seen_ makes only the first paint count; later paints pass through untouched.
    if (event->type() == QEvent::Paint && !seen_) {
      seen_ = true;
      const char byte = 'P';
      // A raw write bypasses stdio buffering, so the bench receives the byte at once. If the pipe
      // is gone, _Exit ends the process with 3 without running exit handlers.
      if (write(STDOUT_FILENO, &byte, 1) != 1) std::_Exit(3);
      // Quitting is queued on a zero timer rather than called here, so it runs after this paint
      // event has been handled and control is back in the event loop.
      QTimer::singleShot(0, quit_);
    }
    // The event is never consumed, so the widget still paints normally.
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> quit_;
  bool seen_ = false;
};

// Tells the bench that the picture of the day is on the screen.
void SayPictureShown() {
  const char byte = 'I';
  if (write(STDOUT_FILENO, &byte, 1) != 1) std::_Exit(3);
}

// ---- the reference window ----

std::string ReadFile(const fs::path& file) {
  // A missing or unreadable file yields an empty string, which HiveValue treats as an absent key
  // and the turbojpeg header call treats as a failure.
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A text value of a key in a hive file, read the plain way: find the key's
// line, then the value's line before the next key. Escaped backslashes undone.
std::string HiveValue(const fs::path& file, const std::string& key, const std::string& name) {
  const std::string text = ReadFile(file);
  // A key header starts a line, hence the leading newline. `key` must be spelled as the file
  // spells it, with doubled backslashes, because the match is on raw text.
  size_t at = text.find("\n[" + key + "]");
  if (at == std::string::npos) return {};
  // `end` bounds the key's section. It is npos when the key is the last one, and the `at > end`
  // test below then never rejects.
  const size_t end = text.find("\n[", at + 1);
  const std::string wanted = "\n\"" + name + "\"=\"";
  at = text.find(wanted, at);
  // A match past `end` belongs to a later key, so the value counts as absent.
  if (at == std::string::npos || at > end) return {};
  std::string value;
  // Copying stops at the closing quote or at the line's end. A backslash is dropped and the
  // character after it is kept, so a doubled backslash becomes one and an escaped quote does not
  // end the value.
  for (size_t i = at + wanted.size(); i < text.size() && text[i] != '"' && text[i] != '\n'; ++i) {
    if (text[i] == '\\' && i + 1 < text.size()) ++i;
    value += text[i];
  }
  return value;
}

QImage DecodeJpeg(const fs::path& file) {
  const std::string jpeg = ReadFile(file);
  tjhandle tj = tjInitDecompress();
  int width = 0, height = 0, subsampling = 0, colourspace = 0;
  QImage image;
  const auto* data = reinterpret_cast<const unsigned char*>(jpeg.data());
  // The header is read first to get the size. The picture is then decoded straight into the
  // QImage's own bits, using its bytesPerLine as the pitch. On a little-endian machine, TJPF_BGRX
  // matches the byte order of Format_RGB32.
  if (tjDecompressHeader3(tj, data, jpeg.size(), &width, &height, &subsampling, &colourspace) == 0) {
    image = QImage(width, height, QImage::Format_RGB32);
    if (tjDecompress2(tj, data, jpeg.size(), image.bits(), width, static_cast<int>(image.bytesPerLine()), height,
                      TJPF_BGRX, 0) != 0) {
      // A failed decode returns a null image, which ReferenceChild turns into exit code 5.
      image = QImage();
    }
  }
  // The handle is released on the success path and on both failure paths.
  tjDestroy(tj);
  return image;
}

// The picture of the day: Image0.jpg on Sunday to Image6.jpg on Saturday.
std::string PictureOfTheDay() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // Uses the local time zone: on a Wednesday, tm_wday is 3, which gives Image3.jpg.
  localtime_r(&now, &local);
  return "Image" + std::to_string(local.tm_wday) + ".jpg";
}

// Draws its image stretched over the whole widget. The aspect ratio is kept only through the
// geometry that Window::resizeEvent gives the widget.
class Picture : public QWidget {
 public:
  Picture(QWidget* parent, QImage image) : QWidget(parent), image_(std::move(image)) {}
  const QImage& Image() const { return image_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    // Without an image, the widget paints nothing and its panel's background shows.
    if (image_.isNull()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(rect(), image_);
  }

 private:
  QImage image_;
};

// The single flag sets bold and italic together.
QFont Font(const char* family, int pixels, bool boldItalic) {
  QFont font{QString(family)};
  font.setPixelSize(pixels);
  font.setBold(boldItalic);
  font.setItalic(boldItalic);
  return font;
}

// Plain text format shows the text literally. adjustSize gives the label its text's size, since no
// layout manages these widgets.
QLabel* Label(QWidget* parent, int left, int top, const QString& text, const QFont& font, Qt::GlobalColor colour) {
  auto* label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  label->setFont(font);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, colour);
  label->setPalette(palette);
  label->move(left, top);
  label->adjustSize();
  return label;
}

QPushButton* Button(QWidget* parent, QRect place, const QString& text, int pixels) {
  auto* button = new QPushButton(text, parent);
  button->setFont(Font("IPAPGothic", pixels, false));
  // Not auto-default, so no button takes the default-button look when it gets focus.
  button->setAutoDefault(false);
  button->setGeometry(place);
  return button;
}

class Window : public QWidget {
 public:
  Window(const QString& destination, QImage picture) {
    // CustomizeWindowHint with only WindowTitleHint keeps the title bar and drops the minimise,
    // maximise and close buttons.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(" ");
    setWindowIcon(QIcon(QPixmap(MainIcon)));
    setFont(Font("IPAPGothic", 12, false));

    const QFont title = Font("IPAPMincho", 27, true);
    panel1_ = new QWidget(this);
    Label(panel1_, 24, 8, "Corvalen Version 2.20 ", title, Qt::black);
    Label(panel1_, 32, 48, "Corvalen Project 1997-2026 ", title, Qt::black);
    Label(panel1_, 48, 88, "All rights reserved. ", title, Qt::black);

    panel2_ = new QWidget(this);
    picture_ = new Picture(panel2_, std::move(picture));

    panel3_ = new QWidget(this);
    const QFont welcome = Font("IPAPMincho", 29, true);
    Label(panel3_, 0, 54, "Corvalen ", welcome, Qt::blue);
    Label(panel3_, 24, 94, QString::fromUtf8("セットアップへようこそ "), welcome, Qt::blue);

    panel4_ = new QWidget(this);
    Label(panel4_, 24, 12, QString::fromUtf8("インストール先フォルダ "), Font("IPAPMincho", 19, true), Qt::blue);
    Button(panel4_, {32, 108, 57, 25}, "OK", 12);
    Button(panel4_, {144, 108, 57, 25}, "Cancel", 12);
    edit_ = new QLineEdit(destination, panel4_);
    edit_->setFont(Font("IPAPGothic", 12, false));
    edit_->setGeometry(16, 52, 281, 20);
    // Cursor at 0 so the start of a long path stays visible.
    edit_->setCursorPosition(0);
    Button(panel4_, {240, 12, 33, 25}, "...", 21);

    status_ = new QLabel(QString::fromUtf8(" インストール先がよろしければ、ＯＫ ボタンを押して下さい。"), this);
    QFont status = Font("IPAPMincho", 13, false);
    status.setBold(true);
    status_->setFont(status);
    status_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    status_->setLineWidth(2);
    status_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  }

 protected:
  // Two columns of 60 and 40 per cent above the status line; the picture
  // fitted into its panel.
  void resizeEvent(QResizeEvent* event) override {
    QWidget::resizeEvent(event);
    // Example for a 1024 x 768 window: l = 614 and r = 410. The status line takes y 740 to 768.
    // Panel 2 gets 614 x 620 at y 120, panel 3 gets 410 x 540, and panel 4 sits at y 540 with a
    // height of 200.
    const int w = width(), h = height(), s = 28;
    const int l = w * 60 / 100, r = w - l;
    status_->setGeometry(0, h - s, w, s);
    panel1_->setGeometry(0, 0, l, 120);
    panel2_->setGeometry(0, 120, l, h - 120 - s);
    panel3_->setGeometry(l, 0, r, h - 200 - s);
    // Panel 4 is placed using panel 3's height as just set, so panel 3 must be sized first.
    panel4_->setGeometry(l, panel3_->height(), r, 200);
    // Keeps the edit's 16-pixel left margin on its right side as well.
    edit_->resize(panel4_->width() - 32, edit_->height());
    const QImage& image = picture_->Image();
    if (image.isNull()) return;
    // The placement is in panel 2's coordinates, because the picture is a child of that panel.
    const picture::Placement place = picture::FitPicture(image.width(), image.height(), panel2_->width(), panel2_->height());
    picture_->setGeometry(place.left, place.top, place.width, place.height);
  }

 private:
  QWidget* panel1_;
  QWidget* panel2_;
  QWidget* panel3_;
  QWidget* panel4_;
  Picture* picture_;
  QLineEdit* edit_;
  QLabel* status_;
};

}  // namespace

// Runs `then` once no picture is on its way to the form, and says so.
void AfterPicture(std::function<void()> then) {
  // Polls every 2 ms through the timer instead of blocking, so the event loop keeps running and
  // can deliver the picture between checks. `then` moves into each new lambda.
  if (FrameForm->PictureDecoder->Busy()) {
    QTimer::singleShot(2, [then = std::move(then)]() mutable { AfterPicture(std::move(then)); });
    return;
  }
  // 'I' is written before `then` runs, so it comes before the form closes.
  SayPictureShown();
  then();
}

int SetupChild(const char* dist) {
  // The executable path is set to the Windows form of dist plus "\Setup", so the program behaves
  // as if started from the distribution folder. The host settings point at the helpers in its
  // setup-runtime folder.
  SetExecutablePath(paths::ToWindows(fs::absolute(dist).string()) + "\\Setup");
  picture::DefaultHostSettings().program = (fs::absolute(dist) / "setup-runtime" / "picture-host").string();
  picture::DefaultHostSettings().twinBridge = (fs::absolute(dist) / "setup-runtime" / "twin-bridge").string();
  picture::DefaultHostSettings().twinProgram = (fs::absolute(dist) / "setup-runtime" / "picture-twin.exe").string();
  // Declared before the steps but made only after CreateForm, because the form's widget exists
  // only then. It lives until the function returns, beyond Run.
  std::unique_ptr<FirstPaint> watch;
  // The entry's steps (app/Entry.cpp), with the first paint watched.
  StartPictureHostAhead();
  Application->Initialize();
  Application->CreateForm(FrameForm);
  // After the first frame, the picture: it arrives when its host has
  // decoded it, which the window does not wait for.
  watch = std::make_unique<FirstPaint>(FrameForm->Widget(), [] { AfterPicture([] { FrameForm->Close(); }); });
  Application->Run();
  // A window without its picture would be timed short: in a locale without
  // Japanese weekday names the program chooses no picture, and started from
  // another folder it finds none.
  const bool shown = FrameForm->Image1->Picture()->Bitmap()->Width() > 0;
  if (!shown) {
    // The file name printed is derived from the local weekday, the same way ReferenceChild picks
    // its picture.
    std::fprintf(stderr, "setup window: no picture of the day (%s)\n", PictureOfTheDay().c_str());
    for (const std::string& module : FrameForm->PictureHost->BlamedModules()) {
      std::fprintf(stderr, "  blamed: %s\n", module.c_str());
    }
    if (const picture::HostClient* twin = FrameForm->PictureHost->TwinIfMade()) {
      for (const std::string& module : twin->BlamedModules()) std::fprintf(stderr, "  blamed in the twin: %s\n", module.c_str());
    }
  }
  Application->DestroyForms();
  // Exit code 5 matches the code ReferenceChild returns when its picture cannot be decoded.
  return shown ? 0 : 5;
}

int ReferenceChild(int argc, char** argv, const char* dist) {
  const fs::path runtime = fs::path(dist) / "setup-runtime";
  std::error_code error;
  if (fs::is_directory(runtime / "plugins", error)) {
    // Set before the QApplication exists, since Qt loads its platform plug-in while the
    // application is constructed.
    QCoreApplication::setLibraryPaths({QString::fromStdString((runtime / "plugins").string())});
  }
  QApplication app(argc, argv);
  std::vector<fs::path> fonts;
  // With the error_code overload, a missing fonts folder gives an empty loop instead of an
  // exception.
  for (const auto& entry : fs::directory_iterator(runtime / "fonts", error)) {
    if (entry.path().extension() == ".ttf" || entry.path().extension() == ".otf") fonts.push_back(entry.path());
  }
  // The directory order is unspecified, so sorting registers the fonts in the same order on every
  // run.
  std::sort(fonts.begin(), fonts.end());
  for (const fs::path& font : fonts) QFontDatabase::addApplicationFont(QString::fromStdString(font.string()));

  const char* prefix = std::getenv("WINEPREFIX");
  // Without WINEPREFIX, the root is empty and the hives are looked for in the current folder.
  const fs::path root = prefix != nullptr ? prefix : "";
  const std::string programFiles =
      HiveValue(root / "system.reg", "Software\\\\Microsoft\\\\Windows\\\\CurrentVersion", "ProgramFilesDir");
  const std::string desktop = HiveValue(
      root / "user.reg", "Software\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Explorer\\\\Shell Folders", "Desktop");
  if (programFiles.empty() || desktop.empty()) return 4;  // the root is not the bench's
  // The destination is the program-files folder with the program's folder name appended after one
  // backslash.
  const QString destination = QString::fromStdString(programFiles + "\\Corvalen");

  QImage picture = DecodeJpeg(fs::path(dist) / PictureOfTheDay());
  if (picture.isNull()) return 5;
  Window window(destination, std::move(picture));
  // The picture was decoded before the window was made: it is in the first frame.
  FirstPaint watch(&window, [] {
    SayPictureShown();
    QApplication::quit();
  });
  window.showMaximized();
  // Returns 0 from the quit in the watch; exec's result is the child's exit code.
  return QApplication::exec();
}

}  // namespace startup
