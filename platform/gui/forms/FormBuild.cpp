// Builds a form's controls from its text description.
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

#include "platform/gui/forms/Form.h"
#include "platform/gui/forms/FormText.h"
#include "platform/gui/forms/Resources.h"

using formtext::Object;
using formtext::Property;
using formtext::SameName;
using formtext::Value;

namespace {

// The kinds of control a description can make, as bits so that a property
// names every kind it applies to.
enum Kind : unsigned {
  kForm = 1u << 0,
  kPanel = 1u << 1,
  kLabel = 1u << 2,
  kButton = 1u << 3,
  kEdit = 1u << 4,
  kImage = 1u << 5,
};
// kControls is every kind but the form and kAny is all six, so a setter's kinds such as kAny &
// ~kImage reads as every kind except images.
constexpr unsigned kControls = kPanel | kLabel | kButton | kEdit | kImage;
constexpr unsigned kAny = kForm | kControls;

}  // namespace

// Turns one parsed description into the controls of form_. As a friend of TForm it fills controls_
// directly and reads the form's field binders, registered events and design position.
class FormBuilder {
 public:
  FormBuilder(TForm& form, std::string source) : form_(form), source_(std::move(source)) {}

  // The order matters: the form's own properties come first, then every child depth-first, and
  // only once all controls exist are FocusControl names resolved and fields bound, since either
  // may name a control made later. The tab chain and Realign run last, with every control and its
  // Align in place.
  void Build(const Object& root) {
    ApplyProperties(&form_, kForm, root);
    for (const Object& child : root.children) BuildControl(&form_, child);
    ResolveFocusControls();
    // Field bindings have no line of their own, so their failures report the root object's line.
    BindFields(root.line);
    ApplyTabChain(&form_);
    form_.Realign();
  }

 private:
  // Font entries are gathered and applied once the control's properties are read.
  struct FontEntries {
    TFont value;
    bool any = false;                // some Font.* entry was written
    std::optional<bool> parentFont;  // ParentFont, when written
  };

  // The control whose properties are being read.
  struct Target {
    TControl* control;
    FontEntries& font;
    // Unchecked cast: Apply runs a setter only when its kinds include the control's kind, and that
    // kind comes from the class table entry that made the control, so a TPanel setter only ever
    // sees a TPanel.
    template <class T>
    T* As() const {
      return static_cast<T*>(control);
    }
  };

  template <class E>
  using Names = std::initializer_list<std::pair<const char*, E>>;

  [[noreturn]] void Fail(int line, const std::string& what) const {
    throw Exception("Form description " + source_ + ", line " + std::to_string(line) + ": " + what);
  }

  void BuildControl(TControl* parent, const Object& obj) {
    // Only the form itself and panels may hold children; any other parent fails before the child
    // is made.
    if (parent != &form_ && dynamic_cast<TPanel*>(parent) == nullptr) {
      Fail(obj.line, parent->Name() + " cannot hold " + obj.name);
    }
    // Names must be unique over the whole form, not just among siblings, because controls_ is one
    // flat list.
    if (form_.FindControl(obj.name) != nullptr) Fail(obj.line, "a second control named " + obj.name);
    struct Class {
      const char* name;
      Kind kind;
      std::unique_ptr<TControl> (*make)(TControl* parent, const AnsiString& name);
    };
    static const Class classes[] = {
        {"TPanel", kPanel, [](TControl* p, const AnsiString& n) -> std::unique_ptr<TControl> { return std::make_unique<TPanel>(p, n); }},
        {"TLabel", kLabel, [](TControl* p, const AnsiString& n) -> std::unique_ptr<TControl> { return std::make_unique<TLabel>(p, n); }},
        {"TButton", kButton, [](TControl* p, const AnsiString& n) -> std::unique_ptr<TControl> { return std::make_unique<TButton>(p, n); }},
        {"TEdit", kEdit, [](TControl* p, const AnsiString& n) -> std::unique_ptr<TControl> { return std::make_unique<TEdit>(p, n); }},
        {"TImage", kImage, [](TControl* p, const AnsiString& n) -> std::unique_ptr<TControl> { return std::make_unique<TImage>(p, n); }},
    };
    const Class* cls = nullptr;
    for (const Class& c : classes) {
      // The cls == nullptr guard keeps the first matching entry.
      if (cls == nullptr && SameName(obj.className, c.name)) cls = &c;
    }
    if (cls == nullptr) Fail(obj.line, "unknown class " + obj.className + " of " + obj.name);
    // controls_ owns the control, and it is appended before its children, so each parent precedes
    // its children in controls_; the form's destructor relies on this when it pops from the back.
    TControl* made = form_.controls_.emplace_back(cls->make(parent, obj.name)).get();
    // Properties are applied with the control in its loading state, and Loaded runs once all of
    // them are in, before any child is made.
    made->SetLoading(true);
    ApplyProperties(made, cls->kind, obj);
    made->SetLoading(false);
    made->Loaded();
    for (const Object& child : obj.children) BuildControl(made, child);
  }

  // A label may name a control that the description makes after it.
  void ResolveFocusControls() {
    for (const auto& [label, p] : focusControls_) {
      TControl* control = form_.FindControl(p.value.text);
      // The name must be a control other than the form; a miss is reported at the FocusControl
      // entry's own line.
      if (control == nullptr || control == &form_) Fail(p.line, p.name + ": no control named " + p.value.text);
      label->SetFocusControl(control);
    }
  }

  void BindFields(int line) {
    // Every field registered with BindField must be matched, but description controls with no
    // field are fine; bind returns false when the dynamic_cast to the field's type fails.
    for (const auto& [name, bind] : form_.fieldBinders_) {
      TControl* control = form_.FindControl(name);
      if (control == nullptr) Fail(line, "no control named " + name);
      if (!bind(control)) Fail(line, "control " + name + " is not of its field's class");
    }
  }

  void ApplyProperties(TControl* c, Kind kind, const Object& obj) {
    // Font entries edit a copy of the control's current font, and the outcome is chosen only after
    // all properties. ParentFont True wins over any Font entries; otherwise any Font entry sets
    // the gathered font; ParentFont False alone turns parent fonts off. With no font entries at
    // all the control is left as it is.
    FontEntries font;
    font.value = c->Font();
    Target target{c, font};
    for (const Property& p : obj.properties) Apply(target, kind, obj, p);
    if (font.parentFont.value_or(false)) {
      c->SetParentFont(true);
    } else if (font.any) {
      c->SetFont(font.value);
    } else if (font.parentFont.has_value()) {
      c->SetParentFont(false);
    }
  }

  int Int(const Property& p) const {
    if (p.value.kind != Value::Kind::Integer) Fail(p.line, p.name + ": a number is expected");
    // The parsed value may exceed 32 bits; e.g. 3000000000 fails here instead of wrapping in the
    // cast.
    if (p.value.integer < INT32_MIN || p.value.integer > INT32_MAX) Fail(p.line, p.name + ": number out of range");
    return static_cast<int>(p.value.integer);
  }

  // Only the identifiers False and True are accepted; numbers and strings fail in Enum.
  bool Bool(const Property& p) const { return Enum<bool>(p, {{"False", false}, {"True", true}}); }

  AnsiString Text(const Property& p) const {
    if (p.value.kind != Value::Kind::String) Fail(p.line, p.name + ": a string is expected");
    return AnsiFromUtf8(p.value.text);
  }

  template <class E>
  E Enum(const Property& p, Names<E> names) const {
    // Any value that is not an identifier, or an identifier not in names, reaches Fail, which does
    // not return, so no value is needed after it.
    if (p.value.kind == Value::Kind::Identifier) {
      for (const auto& [name, value] : names) {
        if (SameName(p.value.text, name)) return value;
      }
    }
    Fail(p.line, p.name + ": unsupported value " + Shown(p.value));
  }

  std::vector<std::string> Set(const Property& p, std::initializer_list<const char*> allowed) const {
    // Every element must be one of allowed, otherwise the whole property fails; the items come
    // back as written, and an empty set [] is accepted.
    if (p.value.kind != Value::Kind::Set) Fail(p.line, p.name + ": a set is expected");
    for (const std::string& item : p.value.items) {
      bool known = false;
      for (const char* a : allowed) known = known || SameName(item, a);
      if (!known) Fail(p.line, p.name + ": unsupported element " + item);
    }
    return p.value.items;
  }

  static bool Has(const std::vector<std::string>& items, const char* name) {
    for (const std::string& item : items) {
      if (SameName(item, name)) return true;
    }
    return false;
  }

  TColor Color(const Property& p) const {
    if (p.value.kind == Value::Kind::Integer) {
      // Integer colours must lie in 0..0xFFFFFF and are passed through unchanged, so -1 or
      // 0x1000000 fails; identifiers must be one of the names below.
      if (p.value.integer < 0 || p.value.integer > 0xFFFFFF) Fail(p.line, p.name + ": unsupported colour");
      return static_cast<TColor>(p.value.integer);
    }
    return Enum<TColor>(p, {{"clBlack", clBlack},
                            {"clMaroon", clMaroon},
                            {"clGreen", clGreen},
                            {"clNavy", clNavy},
                            {"clGray", clGray},
                            {"clSilver", clSilver},
                            {"clRed", clRed},
                            {"clBlue", clBlue},
                            {"clWhite", clWhite},
                            {"clWindow", clWindow},
                            {"clWindowText", clWindowText},
                            {"clBtnFace", clBtnFace},
                            {"clBtnText", clBtnText}});
  }

  std::function<void()> Handler(const Property& p) const {
    if (p.value.kind != Value::Kind::Identifier) Fail(p.line, p.name + ": a handler name is expected");
    // Handlers must have been registered with BindEvent before loading; the stored function is
    // copied into the control, not referenced.
    const auto it = form_.events_.find(p.value.text);
    if (it == form_.events_.end()) Fail(p.line, p.name + ": no handler named " + p.value.text);
    return it->second;
  }

  // Renders a value for error messages only; sets are not spelled out.
  static std::string Shown(const Value& v) {
    switch (v.kind) {
      case Value::Kind::Integer: return std::to_string(v.integer);
      case Value::Kind::String: return "'" + v.text + "'";
      case Value::Kind::Identifier: return v.text;
      case Value::Kind::Set: return "[...]";
    }
    return {};
  }

  // One property a description may write: the kinds of control it applies
  // to and what it does to the control.
  struct Setter {
    const char* name;
    unsigned kinds;
    void (*set)(const FormBuilder& b, const Target& t, const Property& p);
  };

  void Apply(const Target& t, Kind kind, const Object& obj, const Property& p) const {
    for (const Setter& s : Setters()) {
      // The first setter whose kinds include kind and whose name matches wins, so Left and Top
      // have one entry for the form (design position) and another for controls.
      if ((s.kinds & kind) != 0 && SameName(p.name, s.name)) return s.set(*this, t, p);
    }
    Fail(p.line, "unknown property " + p.name + " of " + obj.name + " (" + obj.className + ")");
  }

  // Built once on first use and shared by every builder.
  static const std::vector<Setter>& Setters() {
    static const Names<TBevelCut> bevels = {{"bvNone", bvNone}, {"bvLowered", bvLowered}, {"bvRaised", bvRaised}};
    static const std::vector<Setter> setters = {
        // Bounds. A form's position is used only when its Position says so.
        {"Left", kForm, [](auto& b, auto& t, auto& p) { t.template As<TForm>()->designLeft_ = b.Int(p); }},
        {"Top", kForm, [](auto& b, auto& t, auto& p) { t.template As<TForm>()->designTop_ = b.Int(p); }},
        {"Left", kControls, [](auto& b, auto& t, auto& p) { t.control->SetLeft(b.Int(p)); }},
        {"Top", kControls, [](auto& b, auto& t, auto& p) { t.control->SetTop(b.Int(p)); }},
        {"Width", kAny, [](auto& b, auto& t, auto& p) { t.control->SetWidth(b.Int(p)); }},
        {"Height", kAny, [](auto& b, auto& t, auto& p) { t.control->SetHeight(b.Int(p)); }},
        {"ClientWidth", kForm, [](auto& b, auto& t, auto& p) { t.template As<TForm>()->SetClientWidth(b.Int(p)); }},
        {"ClientHeight", kForm, [](auto& b, auto& t, auto& p) { t.template As<TForm>()->SetClientHeight(b.Int(p)); }},

        // Texts.
        {"Caption", kForm, [](auto& b, auto& t, auto& p) { t.template As<TForm>()->SetCaption(b.Text(p)); }},
        {"Caption", kPanel, [](auto& b, auto& t, auto& p) { t.template As<TPanel>()->SetCaption(b.Text(p)); }},
        {"Caption", kLabel, [](auto& b, auto& t, auto& p) { t.template As<TLabel>()->SetCaption(b.Text(p)); }},
        {"Caption", kButton, [](auto& b, auto& t, auto& p) { t.template As<TButton>()->SetCaption(b.Text(p)); }},
        {"Text", kEdit, [](auto& b, auto& t, auto& p) { t.template As<TEdit>()->SetText(b.Text(p)); }},

        // Placement and look.
        {"Align", kControls,
         [](auto& b, auto& t, auto& p) {
           t.control->SetAlign(b.template Enum<TAlign>(p, {{"alNone", alNone},
                                                            {"alTop", alTop},
                                                            {"alBottom", alBottom},
                                                            {"alLeft", alLeft},
                                                            {"alRight", alRight},
                                                            {"alClient", alClient}}));
         }},
        {"Alignment", kPanel,
         [](auto& b, auto& t, auto& p) {
           t.template As<TPanel>()->SetAlignment(b.template Enum<TAlignment>(
               p, {{"taLeftJustify", taLeftJustify}, {"taRightJustify", taRightJustify}, {"taCenter", taCenter}}));
         }},
        {"BevelInner", kPanel,
         [](auto& b, auto& t, auto& p) {
           auto* panel = t.template As<TPanel>();
           // Each bevel entry keeps the panel's current other bevel, so BevelInner and BevelOuter
           // may come in either order.
           panel->SetBevels(b.Enum(p, bevels), panel->BevelOuter());
         }},
        {"BevelOuter", kPanel,
         [](auto& b, auto& t, auto& p) {
           auto* panel = t.template As<TPanel>();
           panel->SetBevels(panel->BevelInner(), b.Enum(p, bevels));
         }},
        {"Color", kForm | kPanel, [](auto& b, auto& t, auto& p) { t.control->SetColor(b.Color(p)); }},
        {"FocusControl", kLabel,
         [](auto& b, auto& t, auto& p) {
           // Only recorded here, with a copy of the property for its line; ResolveFocusControls
           // sets it once every control exists. focusControls_ is mutable because setters run
           // through const Apply.
           if (p.value.kind != Value::Kind::Identifier) b.Fail(p.line, p.name + ": a control name is expected");
           b.focusControls_.emplace_back(t.template As<TLabel>(), p);
         }},
        {"Stretch", kImage, [](auto& b, auto& t, auto& p) { t.template As<TImage>()->SetStretch(b.Bool(p)); }},
        {"TabOrder", kPanel | kButton | kEdit, [](auto& b, auto& t, auto& p) { t.control->SetTabOrder(b.Int(p)); }},

        // The window.
        {"BorderIcons", kForm,
         [](auto& b, auto& t, auto& p) {
           const auto icons = b.Set(p, {"biSystemMenu", "biMinimize", "biMaximize", "biHelp"});
           // Any listed icon keeps the full title bar; only an empty set removes the buttons and
           // system menu.
           t.template As<TForm>()->SetBorderIcons(!icons.empty());
         }},
        {"BorderStyle", kForm, [](auto& b, auto&, auto& p) { b.template Enum<int>(p, {{"bsSizeable", 0}}); }},
        {"Position", kForm,
         [](auto& b, auto& t, auto& p) {
           t.template As<TForm>()->SetPosition(b.template Enum<TPosition>(p, {{"poDesigned", poDesigned},
                                                                              {"poDefault", poDefault},
                                                                              {"poDefaultPosOnly", poDefaultPosOnly},
                                                                              {"poDefaultSizeOnly", poDefaultSizeOnly},
                                                                              {"poScreenCenter", poScreenCenter}}));
         }},
        {"WindowState", kForm,
         [](auto& b, auto& t, auto& p) {
           t.template As<TForm>()->SetWindowState(b.template Enum<TWindowState>(
               p, {{"wsNormal", wsNormal}, {"wsMinimized", wsMinimized}, {"wsMaximized", wsMaximized}}));
         }},
        {"AutoScroll", kForm,
         [](auto& b, auto&, auto& p) {
           // False is accepted and changes nothing; True fails.
           if (b.Bool(p)) b.Fail(p.line, "AutoScroll: unsupported value True");
         }},
        // The design resolution: the description's pixels are used as they stand.
        {"PixelsPerInch", kForm, [](auto& b, auto&, auto& p) { b.Int(p); }},
        {"TextHeight", kForm, [](auto& b, auto&, auto& p) { b.Int(p); }},

        // Fonts. Character sets do not apply to the desktop's Unicode fonts.
        {"Font.Charset", kAny & ~kImage,
         [](auto& b, auto&, auto& p) {
           // Integer charsets are range-checked and then ignored.
           if (p.value.kind == Value::Kind::Integer) return void(b.Int(p));
           const std::string_view text = p.value.text;
           // Identifiers need a non-empty prefix before _CHARSET, so ANSI_CHARSET passes and a
           // bare _CHARSET fails.
           if (p.value.kind == Value::Kind::Identifier && text.size() > 8 && SameName(text.substr(text.size() - 8), "_CHARSET")) {
             return;
           }
           b.Fail(p.line, p.name + ": unsupported value " + Shown(p.value));
         }},
        {"Font.Color", kAny & ~kImage, [](auto& b, auto& t, auto& p) {
           // Font entries only edit the gathered copy; ApplyProperties applies it after the last
           // property.
           t.font.value.Color = b.Color(p);
           t.font.any = true;
         }},
        {"Font.Height", kAny & ~kImage, [](auto& b, auto& t, auto& p) {
           t.font.value.Height = b.Int(p);
           t.font.any = true;
         }},
        {"Font.Name", kAny & ~kImage, [](auto& b, auto& t, auto& p) {
           t.font.value.Name = b.Text(p);
           t.font.any = true;
         }},
        {"Font.Style", kAny & ~kImage,
         [](auto& b, auto& t, auto& p) {
           // Font.Style replaces all four flags: [fsBold] also clears italic, underline and
           // strike-out, and [] clears them all.
           const auto style = b.Set(p, {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"});
           t.font.value.Bold = Has(style, "fsBold");
           t.font.value.Italic = Has(style, "fsItalic");
           t.font.value.Underline = Has(style, "fsUnderline");
           t.font.value.StrikeOut = Has(style, "fsStrikeOut");
           t.font.any = true;
         }},
        {"ParentFont", kControls & ~kImage, [](auto& b, auto& t, auto& p) { t.font.parentFont = b.Bool(p); }},

        // Events.
        {"OnClick", kButton, [](auto& b, auto& t, auto& p) { t.template As<TButton>()->SetOnClick(b.Handler(p)); }},
        {"OnCreate", kForm, [](auto& b, auto& t, auto& p) { t.template As<TForm>()->OnCreate = b.Handler(p); }},
        {"OnResize", kForm, [](auto& b, auto& t, auto& p) { t.template As<TForm>()->OnResize = b.Handler(p); }},
        {"OnDestroy", kForm, [](auto& b, auto& t, auto& p) { t.template As<TForm>()->OnDestroy = b.Handler(p); }},
    };
    return setters;
  }

  // A reference to the form being loaded; the builder lives only for one LoadFromText call.
  TForm& form_;
  std::string source_;
  // Labels and the FocusControl entry that names their control.
  mutable std::vector<std::pair<TLabel*, Property>> focusControls_;
};

void TForm::LoadFromResource(const char* resource) {
  const std::string_view text = FindResource(resource);
  // A resource with empty text counts as not found.
  if (text.empty()) throw Exception(std::string("Form description ") + resource + " not found");
  LoadFromText(text, resource);
}

void TForm::LoadFromText(std::string_view text, const char* source) {
  const Object root = formtext::Parse(text, source);
  // A fresh builder per load, so FocusControl entries from one load never carry over into another.
  FormBuilder(*this, source).Build(root);
}
