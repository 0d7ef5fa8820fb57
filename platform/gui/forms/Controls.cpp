/*
 * Wraps Qt widgets in a tree of controls. Each control owns its widget and registers itself so
 * that accessibility code can find it from that widget. Bounds, layout of aligned children, font
 * inheritance and tab order are all worked out over the control tree, not the widget tree. Panels
 * and images paint from their control's state through small private widget classes. Buttons use a
 * widget that changes how Enter and focus drawing behave, while labels and edit boxes use plain Qt
 * widgets. Setters store the value first and then update or relayout the widget. Layout runs after
 * every SetBounds call, and also when a panel is resized.
 */
#include "platform/gui/forms/Controls.h"

#include <QColor>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPalette>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <algorithm>
#include <climits>
#include <cstdlib>

#include "platform/gui/boxes/ErrorHandling.h"
#include "platform/gui/busy/BusyCursor.h"
#include "platform/gui/busy/KeepPainting.h"
#include "platform/gui/forms/Accessible.h"
#include "platform/gui/forms/FormColours.h"
#include "platform/gui/windowsystem/FontNames.h"
#include "platform/gui/windowsystem/QtText.h"

namespace {

// The Qt colour of `color`; desktop colours come from the forms' palette.
QColor ToQColor(TColor color) {
  // With the system bit set, the colour is looked up in the form palette, and any unknown index
  // falls back to the window colour.
  if ((color & clSystemColor) != 0) {
    const QPalette& palette = gui::FormPalette();
    switch (color) {
      case clWindow: return palette.color(QPalette::Base);
      case clWindowText: return palette.color(QPalette::WindowText);
      case clBtnText: return palette.color(QPalette::ButtonText);
      case clBtnFace:
      default: return palette.color(QPalette::Window);
    }
  }
  // Otherwise the value is 0x00BBGGRR: clMaroon 0x000080 gives red 0x80, green 0 and blue 0.
  return QColor(static_cast<int>(color & 0xFFu), static_cast<int>((color >> 8) & 0xFFu),
                static_cast<int>((color >> 16) & 0xFFu));
}

// The Qt widgets behind the controls that paint or react on their own.

// A panel: colour, bevels, caption; lays out its aligned children.
class PanelWidget : public QWidget {
 public:
  PanelWidget(QWidget* parent, TPanel* panel) : QWidget(parent), panel_(panel) {}

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  TPanel* panel_;
};

// An image control: paints its picture's bitmap.
class ImageWidget : public QWidget {
 public:
  ImageWidget(QWidget* parent, TImage* image) : QWidget(parent), image_(image) {}

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // The bitmap scaled to the device pixels it covers, made again only when
  // the bitmap or that size changed.
  const QImage& Scaled(const QImage& source, const QSize& devicePixels);
  TImage* image_;
  QImage scaled_;
  qint64 scaledFrom_ = 0;
};

// A push button that Enter presses too while it has the focus, and that
// shows its focus whenever it has it (not only once Tab was pressed), so
// that a keyboard user sees from the start which button Enter presses.
class ButtonWidget : public QPushButton {
 public:
  explicit ButtonWidget(QWidget* parent);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
};

// Lowered draws dark at top-left and light at bottom-right, and raised (or any other cut) does the
// reverse. Shrinking `r` by one pixel on each side puts the next bevel, and then the caption,
// inside this one.
void DrawBevel(QPainter& painter, QRect& r, TBevelCut cut, const QPalette& palette) {
  if (cut == bvNone || r.width() <= 0 || r.height() <= 0) return;
  const QColor dark = palette.color(QPalette::Dark);
  const QColor light = palette.color(QPalette::Light);
  const QColor& topLeft = cut == bvLowered ? dark : light;
  const QColor& bottomRight = cut == bvLowered ? light : dark;
  painter.setPen(topLeft);
  painter.drawLine(r.topLeft(), r.topRight());
  painter.drawLine(r.topLeft(), r.bottomLeft());
  painter.setPen(bottomRight);
  painter.drawLine(r.bottomLeft(), r.bottomRight());
  painter.drawLine(r.topRight(), r.bottomRight());
  r.adjust(1, 1, -1, -1);
}

// ---- PanelWidget ----

void PanelWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QRect r = rect();
  // The fill uses the control's colour directly instead of the palette, which is why
  // TPanel::ColorChanged only repaints.
  painter.fillRect(r, ToQColor(panel_->Color()));
  // Outer before inner, so the inner bevel lands one pixel inside the outer.
  DrawBevel(painter, r, panel_->BevelOuter(), palette());
  DrawBevel(painter, r, panel_->BevelInner(), palette());
  if (panel_->Caption().empty()) return;
  int flags = Qt::AlignVCenter | Qt::TextSingleLine;
  switch (panel_->Alignment()) {
    case taLeftJustify: flags |= Qt::AlignLeft; break;
    case taRightJustify: flags |= Qt::AlignRight; break;
    case taCenter: flags |= Qt::AlignHCenter; break;
  }
  painter.setFont(font());
  painter.setPen(palette().color(QPalette::WindowText));
  // Drawn in `r`, the area left inside both bevels.
  painter.drawText(r, flags, ToQString(panel_->Caption()));
}

void PanelWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Resizing the panel relays out its aligned children.
  panel_->Realign();
}

// ---- ImageWidget ----

void ImageWidget::paintEvent(QPaintEvent*) {
  const TBitmap* bitmap = image_->Picture()->Graphic();
  // Nothing is painted when the picture has no graphic or the graphic holds no pixels.
  if (bitmap == nullptr || bitmap->Image().isNull()) return;
  QPainter painter(this);
  if (!image_->Stretch()) {
    // Unstretched: drawn at its stored size from the top-left corner and clipped by the widget.
    painter.drawImage(QPoint(0, 0), bitmap->Image());
    return;
  }
  const qreal ratio = devicePixelRatioF();
  // A 200x100 widget at ratio 1.5 covers 300x150 device pixels.
  const QSize devicePixels(qRound(width() * ratio), qRound(height() * ratio));
  if (devicePixels.isEmpty()) return;
  // Scaled once with the area of every source pixel taken into account, then
  // drawn pixel for pixel: no second scaling by the painter blurs it.
  painter.drawImage(rect(), Scaled(bitmap->Image(), devicePixels));
}

const QImage& ImageWidget::Scaled(const QImage& source, const QSize& devicePixels) {
  // Already the right size: the source is drawn as it is, with no copy.
  if (source.size() == devicePixels) return source;
  // Scaled again only when the source's cache key (which changes when its pixels change) or the
  // target size differs from the cached one.
  if (scaledFrom_ != source.cacheKey() || scaled_.size() != devicePixels) {
    scaled_ = source.scaled(devicePixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    scaledFrom_ = source.cacheKey();
  }
  return scaled_;
}

// ---- ButtonWidget ----

ButtonWidget::ButtonWidget(QWidget* parent) : QPushButton(parent) {
  // Neither flag is set, so Enter elsewhere in the window never presses this button; Enter is
  // handled in keyPressEvent instead.
  setAutoDefault(false);
  setDefault(false);
  // StrongFocus takes focus from both Tab and a click. Its TabFocus bit also puts the button in
  // the chain built by CollectTabChain.
  setFocusPolicy(Qt::StrongFocus);
}

void ButtonWidget::keyPressEvent(QKeyEvent* event) {
  // Keypad Enter arrives with KeypadModifier, so that flag is masked out. Return and keypad Enter
  // with no other modifier click; Shift+Enter and similar go to the base class.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
    event->accept();
    click();
    return;
  }
  QPushButton::keyPressEvent(event);
}

void ButtonWidget::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionButton option;
  initStyleOption(&option);
  // Setting this state makes styles draw the focus frame, which they otherwise draw only after
  // keyboard navigation.
  if (hasFocus()) option.state |= QStyle::State_KeyboardFocusChange;
  painter.drawControl(QStyle::CE_PushButton, option);
}

}  // namespace

// ---- TControl ----

TControl::TControl(QWidget* widget, TControl* parent, AnsiString name)
    : widget_(widget), parent_(parent), name_(std::move(name)) {
  // Only the first call has an effect, so every control can make it.
  gui::InstallAccessibility();
  // Registered before the widget can be asked about, so accessibility lookups resolve to this
  // control from the start.
  gui::SetControlOf(widget_, this);
  if (parent_ != nullptr) {
    parent_->children_.push_back(this);
    // A new child starts with its parent's font, since parentFont_ starts true.
    font_ = parent_->font_;
  }
  ApplyFont();
}

TControl::~TControl() {
  // What assistive technology asks of the widget from now on is not ours.
  gui::SetControlOf(widget_, nullptr);
  // Children normally go first; one that outlives us keeps its widget.
  for (TControl* child : children_) {
    child->parent_ = nullptr;
    child->widget_->setParent(nullptr);
  }
  if (parent_ != nullptr) {
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
  // Also deletes any Qt-only child widgets still under this one.
  delete widget_;
}

int TControl::Left() const { return widget_->x(); }
int TControl::Top() const { return widget_->y(); }
int TControl::Width() const { return widget_->width(); }
int TControl::Height() const { return widget_->height(); }
double TControl::DevicePixelRatio() const { return widget_->devicePixelRatioF(); }

void TControl::SetAccessibleName(const AnsiString& name) { widget_->setAccessibleName(ToQString(name)); }
void TControl::SetAccessibleDescription(const AnsiString& description) {
  widget_->setAccessibleDescription(ToQString(description));
}

void TControl::SetLeft(int v) { SetBounds(v, Top(), Width(), Height()); }
void TControl::SetTop(int v) { SetBounds(Left(), v, Width(), Height()); }
void TControl::SetWidth(int v) { SetBounds(Left(), Top(), v, Height()); }
void TControl::SetHeight(int v) { SetBounds(Left(), Top(), Width(), v); }

// Negative sizes are clamped to 0 before reaching Qt.
void TControl::SetBounds(int left, int top, int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (widget_->isWindow()) {
    // Moving a window fixes its place; leave it to the window system until
    // a position is really asked for.
    if (QPoint(left, top) != widget_->pos()) widget_->move(left, top);
    widget_->resize(width, height);
  } else {
    widget_->setGeometry(left, top, width, height);
  }
  // A hidden widget gets its resize event only when shown; lay out now.
  Realign();
  if (align_ != alNone && parent_ != nullptr) parent_->Realign();
}

// Starts with the whole widget as free area (x, y, w, h). Passes run in the order Top, Bottom,
// Left, Right, Client, and within each pass children go in creation order, each cutting its strip
// from the free area. For a 300x200 parent, a 20-high alTop child gets (0,0,300,20), a 30-high
// alBottom child gets (0,170,300,30), and an alClient child gets (0,20,300,150). Every alClient
// child gets the same rectangle.
void TControl::Realign() {
  int x = 0, y = 0, w = widget_->width(), h = widget_->height();
  for (TAlign pass : {alTop, alBottom, alLeft, alRight, alClient}) {
    for (TControl* c : children_) {
      if (c->align_ != pass) continue;
      QWidget* cw = c->widget_;
      switch (pass) {
        case alTop:
          cw->setGeometry(x, y, w, cw->height());
          y += cw->height();
          // Clamped so that children taller or wider than the free area leave 0, never a negative
          // size.
          h = std::max(0, h - cw->height());
          break;
        case alBottom:
          cw->setGeometry(x, y + h - cw->height(), w, cw->height());
          h = std::max(0, h - cw->height());
          break;
        case alLeft:
          cw->setGeometry(x, y, cw->width(), h);
          x += cw->width();
          w = std::max(0, w - cw->width());
          break;
        case alRight:
          cw->setGeometry(x + w - cw->width(), y, cw->width(), h);
          w = std::max(0, w - cw->width());
          break;
        case alClient:
          cw->setGeometry(x, y, w, h);
          break;
        case alNone:
          break;
      }
      // Recursive, so nested aligned controls are laid out even while hidden widgets get no resize
      // events.
      c->Realign();
    }
  }
}

void TControl::SetAlign(TAlign align) {
  align_ = align;
  // Only the parent relays out; this control's own children keep their places.
  if (parent_ != nullptr) parent_->Realign();
}

void TControl::SetColor(TColor color) {
  color_ = color;
  ColorChanged();
}

void TControl::ColorChanged() {
  QPalette palette = widget_->palette();
  palette.setColor(QPalette::Window, ToQColor(color_));
  widget_->setPalette(palette);
  // Without auto-fill, a plain widget would not paint the Window colour just set.
  widget_->setAutoFillBackground(true);
}

// The control stops following its parent. Children that still follow receive the new font,
// recursively.
void TControl::SetFont(const TFont& font) {
  font_ = font;
  parentFont_ = false;
  ApplyFont();
  FontChanged();
  for (TControl* child : children_) {
    if (child->parentFont_) child->InheritFont();
  }
}

void TControl::SetParentFont(bool parentFont) {
  parentFont_ = parentFont;
  // Setting false keeps the current font. With no parent, only the flag changes.
  if (parentFont && parent_ != nullptr) InheritFont();
}

// Needs a non-null parent_; every caller checks for one first.
void TControl::InheritFont() {
  font_ = parent_->font_;
  ApplyFont();
  FontChanged();
  for (TControl* child : children_) {
    if (child->parentFont_) child->InheritFont();
  }
}

void TControl::ApplyFont() {
  // A fresh QFont each time, so attributes from an earlier font do not carry over.
  QFont font;
  const std::string name = Utf8FromAnsi(font_.Name);
  if (!name.empty()) font.setFamily(QString::fromStdString(FontFamilyFor(name)));
  // An empty name keeps Qt's default family and a Height of 0 keeps the default size; otherwise
  // the magnitude is a pixel size, so -12 gives 12 px.
  if (font_.Height != 0) font.setPixelSize(std::abs(font_.Height));
  font.setBold(font_.Bold);
  font.setItalic(font_.Italic);
  font.setUnderline(font_.Underline);
  font.setStrikeOut(font_.StrikeOut);
  widget_->setFont(font);
  QPalette palette = widget_->palette();
  const QColor color = ToQColor(font_.Color);
  palette.setColor(QPalette::WindowText, color);
  palette.setColor(QPalette::ButtonText, color);
  // The colour goes to all three text roles so that labels, buttons and edit boxes all use it.
  palette.setColor(QPalette::Text, color);
  widget_->setPalette(palette);
}

void TControl::SetTabOrder(int order) {
  tabOrder_ = order;
  TControl* root = this;
  while (root->parent_ != nullptr) root = root->parent_;
  // The chain is rebuilt for the whole tree from its root, because Qt's tab order spans the
  // window.
  ApplyTabChain(root);
}

namespace {

void CollectTabChain(const TControl* control, std::vector<QWidget*>& chain) {
  std::vector<TControl*> kids = control->Children();
  // The stable sort puts negative orders at INT_MAX, last, and keeps creation order among ties:
  // orders 2, -1, 0 become 0, 2, -1.
  std::stable_sort(kids.begin(), kids.end(), [](const TControl* a, const TControl* b) {
    const int ka = a->TabOrder() < 0 ? INT_MAX : a->TabOrder();
    const int kb = b->TabOrder() < 0 ? INT_MAX : b->TabOrder();
    return ka < kb;
  });
  for (TControl* kid : kids) {
    // A kid that cannot take Tab focus is left out, but its own children are still collected,
    // directly after where it would be.
    if ((kid->Widget()->focusPolicy() & Qt::TabFocus) != 0) chain.push_back(kid->Widget());
    CollectTabChain(kid, chain);
  }
}

}  // namespace

void ApplyTabChain(TControl* root) {
  std::vector<QWidget*> chain;
  CollectTabChain(root, chain);
  // Links consecutive pairs; with fewer than two widgets, nothing is linked.
  for (size_t i = 1; i < chain.size(); ++i) QWidget::setTabOrder(chain[i - 1], chain[i]);
}

// ---- TPanel ----

TPanel::TPanel(TControl* parent, AnsiString name)
    : TControl(new PanelWidget(parent != nullptr ? parent->Widget() : nullptr, this), parent, std::move(name)) {}

void TPanel::SetCaption(const AnsiString& text) {
  // Announced before caption_ is overwritten so the old text can be passed along, and only for
  // status bars when the text actually changes.
  if (statusBar_ && text != caption_) gui::AnnounceCaption(widget_, ToQString(caption_), ToQString(text));
  caption_ = text;
  widget_->update();
  // A handler that sets a status text is busy: the window is to show it now.
  keeppainting::StatusChanged(*widget_);
}

void TPanel::SetStatusBar(bool statusBar) { statusBar_ = statusBar; }

void TPanel::SetBevels(TBevelCut inner, TBevelCut outer) {
  bevelInner_ = inner;
  bevelOuter_ = outer;
  widget_->update();
}

void TPanel::SetAlignment(TAlignment alignment) {
  alignment_ = alignment;
  widget_->update();
}

void TPanel::ColorChanged() { widget_->update(); }

// ---- TLabel ----

TLabel::TLabel(TControl* parent, AnsiString name)
    : TControl(new QLabel(parent != nullptr ? parent->Widget() : nullptr), parent, std::move(name)) {
  // Plain text, so the caption is never interpreted as rich text.
  static_cast<QLabel*>(widget_)->setTextFormat(Qt::PlainText);
  widget_->adjustSize();
}

void TLabel::SetCaption(const AnsiString& text) {
  caption_ = text;
  static_cast<QLabel*>(widget_)->setText(ToQString(text));
  if (!Loading()) widget_->adjustSize();
}

// Measuring a text lays it out and loads the fonts for its scripts: while
// loading, the caption and the font are measured once, together.
void TLabel::FontChanged() {
  if (!Loading()) widget_->adjustSize();
}
void TLabel::Loaded() { widget_->adjustSize(); }

void TLabel::SetFocusControl(TControl* control) {
  focusControl_ = control;
  // The buddy gives the label's mnemonic its target and the accessibility "labelled by" link; a
  // null control clears it.
  static_cast<QLabel*>(widget_)->setBuddy(control != nullptr ? control->Widget() : nullptr);
}

// ---- TButton ----

TButton::TButton(TControl* parent, AnsiString name)
    : TControl(new ButtonWidget(parent != nullptr ? parent->Widget() : nullptr), parent, std::move(name)) {
  // Routes both mouse and keyboard clicks through Click, so the busy check applies to each.
  QObject::connect(static_cast<QPushButton*>(widget_), &QPushButton::clicked, [this] { Click(); });
}

void TButton::SetCaption(const AnsiString& text) {
  caption_ = text;
  static_cast<QPushButton*>(widget_)->setText(ToQString(text));
}

void TButton::SetOnClick(std::function<void()> handler) { onClick_ = std::move(handler); }

void TButton::Click() {
  // With no handler, or while another handler runs, the click is dropped.
  if (!onClick_ || gui::Busy()) return;
  const std::function<void()> handler = onClick_;  // the handler may replace OnClick
  // The busy state lasts until the handler returns or throws.
  const gui::BusyScope busy;
  DispatchEvent(handler);
}

// ---- TEdit ----

TEdit::TEdit(TControl* parent, AnsiString name)
    : TControl(new QLineEdit(parent != nullptr ? parent->Widget() : nullptr), parent, std::move(name)) {}

AnsiString TEdit::Text() const {
  const QString shown = static_cast<QLineEdit*>(widget_)->text();
  // Bytes that do not survive the trip through Qt come back as they were set.
  if (shown == ToQString(text_)) return text_;
  return FromQString(shown);
}

void TEdit::SetText(const AnsiString& text) {
  text_ = text;
  auto* edit = static_cast<QLineEdit*>(widget_);
  edit->setText(ToQString(text));
  // A folder is read from its drive on: show the beginning of a long text.
  edit->setCursorPosition(0);
}

// ---- TImage ----

namespace {
// The context is the image control's widget.
void RepaintImage(void* widget) { static_cast<QWidget*>(widget)->update(); }
}  // namespace

TImage::TImage(TControl* parent, AnsiString name)
    : TControl(new ImageWidget(parent != nullptr ? parent->Widget() : nullptr, this), parent, std::move(name)),
      picture_(std::make_unique<TPicture>()) {
  // Every picture notification, including each Bitmap() call, repaints the widget.
  picture_->SetOnChange(&RepaintImage, widget_);
}

// The picture, with its callback pointing at widget_, is destroyed here, before TControl's
// destructor deletes that widget.
TImage::~TImage() { picture_.reset(); }

TPicture* TImage::Picture() { return picture_.get(); }

// Creates the bitmap if needed, and Bitmap() notifies, so taking the canvas also schedules a
// repaint.
TCanvas* TImage::Canvas() { return picture_->Bitmap()->Canvas(); }

void TImage::SetStretch(bool stretch) {
  stretch_ = stretch;
  widget_->update();
}
