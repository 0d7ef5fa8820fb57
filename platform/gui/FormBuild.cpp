// Builds a form's controls from its text description.
#include <cstdint>
#include <initializer_list>
#include <utility>

#include "FormText.h"
#include "Form.h"
#include "Resources.h"

using formtext::Object;
using formtext::Property;
using formtext::SameName;
using formtext::Value;

// Applies a parsed form description to one TForm. The root object's properties go to the form, and
// each child object becomes a control. Then named fields are bound, the tab chain is set and the
// layout is realigned. Every failure names the source and a line.
class FormBuilder {
 public:
  // `source` only labels error texts. The builder keeps a reference to the form, so the form must
  // outlive it.
  FormBuilder(TForm& form, std::string source) : form_(form), source_(std::move(source)) {}

  // The order is needed: fields are bound only after every control exists, and ApplyTabChain and
  // Realign then see the complete tree. A failure part way through leaves the controls made so far
  // in the form.
  void Build(const Object& root) {
    ApplyProperties(&form_, root);
    for (const Object& child : root.children) BuildControl(&form_, child);
    // No single property names a field, so a missing or mistyped field is reported at the root
    // object's line.
    BindFields(root.line);
    ApplyTabChain(&form_);
    form_.Realign();
  }

 private:
  // Font entries are gathered and applied once the control's properties are read.
  struct FontEntries {
    // Starts as the control's current font, so each Font entry that is written changes only its
    // own part.
    TFont value;
    bool any = false;
    int parentFont = -1;  // -1: not written; 0: False; 1: True
  };

  // Pairs of a written identifier and the value it selects, searched in order by Enum.
  template <class E>
  using Names = std::initializer_list<std::pair<const char*, E>>;

  // Every error here reads "Form description <source>, line <n>: <what>". Being noreturn lets Enum
  // and the others end without a return value.
  [[noreturn]] void Fail(int line, const std::string& what) const {
    throw Exception("Form description " + source_ + ", line " + std::to_string(line) + ": " + what);
  }

  void BuildControl(TControl* parent, const Object& obj) {
    // Only the form and panels hold children, so a control nested in a label or button fails at
    // the child's line.
    if (dynamic_cast<TForm*>(parent) == nullptr && dynamic_cast<TPanel*>(parent) == nullptr) {
      Fail(obj.line, parent->Name() + " cannot hold " + obj.name);
    }
    // The name is checked before the control is made, so a duplicate fails before a second control
    // with that name exists.
    if (form_.FindControl(obj.name) != nullptr) Fail(obj.line, "a second control named " + obj.name);
    std::unique_ptr<TControl> control;
    // An unknown class fails before anything is added to the form.
    if (SameName(obj.className, "TPanel")) {
      control = std::make_unique<TPanel>(parent, obj.name);
    } else if (SameName(obj.className, "TLabel")) {
      control = std::make_unique<TLabel>(parent, obj.name);
    } else if (SameName(obj.className, "TButton")) {
      control = std::make_unique<TButton>(parent, obj.name);
    } else if (SameName(obj.className, "TEdit")) {
      control = std::make_unique<TEdit>(parent, obj.name);
    } else if (SameName(obj.className, "TImage")) {
      control = std::make_unique<TImage>(parent, obj.name);
    } else {
      Fail(obj.line, "unknown class " + obj.className + " of " + obj.name);
    }
    TControl* made = control.get();
    // The form takes ownership before any property is applied, so a control whose properties fail
    // stays in the form's list.
    form_.controls_.push_back(std::move(control));
    // Properties are applied with loading on. Loaded then runs once, with all of them in place.
    made->SetLoading(true);
    ApplyProperties(made, obj);
    made->SetLoading(false);
    made->Loaded();
    // Children are built after their parent is loaded, depth first, in the order they are written.
    for (const Object& child : obj.children) BuildControl(made, child);
  }

  void BindFields(int line) {
    // Each registered binder gets the control of its name. A false result means the control's
    // class does not fit the field.
    for (const auto& [name, bind] : form_.fieldBinders_) {
      TControl* control = form_.FindControl(name);
      if (control == nullptr) Fail(line, "no control named " + name);
      if (!bind(control)) Fail(line, "control " + name + " is not of its field's class");
    }
  }

  // Font entries are settled only after all properties. ParentFont = True wins over any Font
  // entry. Otherwise written Font entries set the font. ParentFont = False takes effect only when
  // no Font entry was written. For example, Font.Height = -12 together with ParentFont = True
  // leaves the parent's font.
  void ApplyProperties(TControl* c, const Object& obj) {
    FontEntries font;
    font.value = c->Font();
    for (const Property& p : obj.properties) Apply(c, obj, p, font);
    if (font.parentFont == 1) {
      c->SetParentFont(true);
    } else if (font.any) {
      c->SetFont(font.value);
    } else if (font.parentFont == 0) {
      c->SetParentFont(false);
    }
  }

  int Int(const Property& p) const {
    if (p.value.kind != Value::Kind::Integer) Fail(p.line, p.name + ": a number is expected");
    // The parsed integer is wider than int, so 3000000000 fails as out of range instead of
    // wrapping.
    if (p.value.integer < INT32_MIN || p.value.integer > INT32_MAX) Fail(p.line, p.name + ": number out of range");
    return static_cast<int>(p.value.integer);
  }

  // Only the identifiers False and True are accepted. 0 or 1 fails as an unsupported value.
  bool Bool(const Property& p) const { return Enum<bool>(p, {{"False", false}, {"True", true}}); }

  AnsiString Text(const Property& p) const {
    if (p.value.kind != Value::Kind::String) Fail(p.line, p.name + ": a string is expected");
    // The description's text is UTF-8 and is converted to the program's ANSI string.
    return AnsiFromUtf8(p.value.text);
  }

  template <class E>
  E Enum(const Property& p, Names<E> names) const {
    // Only an identifier can match. A number, string or set, like an unknown name, falls through
    // to Fail.
    if (p.value.kind == Value::Kind::Identifier) {
      for (const auto& [name, value] : names) {
        if (SameName(p.value.text, name)) return value;
      }
    }
    Fail(p.line, p.name + ": unsupported value " + Shown(p.value));
  }

  // Every element must be one of `allowed`. The items are returned as written, for Has to test.
  std::vector<std::string> Set(const Property& p, std::initializer_list<const char*> allowed) const {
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
      // A number is accepted as a plain colour only in 0..0xFFFFFF. Any identifier missing from
      // the list below fails as unsupported.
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
    // The handler must already be registered in the form's events_ under the written name when the
    // description is applied.
    const auto it = form_.events_.find(p.value.text);
    if (it == form_.events_.end()) Fail(p.line, p.name + ": no handler named " + p.value.text);
    return it->second;
  }

  // Renders a value for error texts. A set is shortened to [...].
  static std::string Shown(const Value& v) {
    switch (v.kind) {
      case Value::Kind::Integer: return std::to_string(v.integer);
      case Value::Kind::String: return "'" + v.text + "'";
      case Value::Kind::Identifier: return v.text;
      case Value::Kind::Set: return "[...]";
    }
    return {};
  }

  // Each property is tried against the kinds of control it fits. The first match applies it and
  // returns. Anything else reaches the unknown-property failure at the end. For example, Caption
  // on a TEdit passes the Caption test but matches none of its branches, and so fails there.
  void Apply(TControl* c, const Object& obj, const Property& p, FontEntries& font) {
    auto* form = dynamic_cast<TForm*>(c);
    auto* panel = dynamic_cast<TPanel*>(c);
    auto* label = dynamic_cast<TLabel*>(c);
    auto* button = dynamic_cast<TButton*>(c);
    auto* edit = dynamic_cast<TEdit*>(c);
    auto* image = dynamic_cast<TImage*>(c);
    const auto is = [&p](const char* name) { return SameName(p.name, name); };

    // Bounds. A form's position is used only when its Position says so.
    if (is("Left")) return form ? void(form->designLeft_ = Int(p)) : c->SetLeft(Int(p));
    // A form's Left and Top are only kept as design values, while other controls are moved at
    // once.
    if (is("Top")) return form ? void(form->designTop_ = Int(p)) : c->SetTop(Int(p));
    if (is("Width")) return c->SetWidth(Int(p));
    if (is("Height")) return c->SetHeight(Int(p));
    if (form && is("ClientWidth")) return form->SetClientWidth(Int(p));
    if (form && is("ClientHeight")) return form->SetClientHeight(Int(p));

    // Texts.
    if (is("Caption")) {
      if (form) return form->SetCaption(Text(p));
      if (panel) return panel->SetCaption(Text(p));
      if (label) return label->SetCaption(Text(p));
      if (button) return button->SetCaption(Text(p));
    }
    if (edit && is("Text")) return edit->SetText(Text(p));

    // Placement and look.
    if (!form && is("Align")) {
      // A form has no Align, so on a form this property ends in the unknown-property failure.
      return c->SetAlign(Enum<TAlign>(
          p, {{"alNone", alNone}, {"alTop", alTop}, {"alBottom", alBottom}, {"alLeft", alLeft}, {"alRight", alRight}, {"alClient", alClient}}));
    }
    if (panel && is("Alignment")) {
      return panel->SetAlignment(
          Enum<TAlignment>(p, {{"taLeftJustify", taLeftJustify}, {"taRightJustify", taRightJustify}, {"taCenter", taCenter}}));
    }
    // BevelInner and BevelOuter each replace one side and keep the other side as it currently is.
    const Names<TBevelCut> bevels = {{"bvNone", bvNone}, {"bvLowered", bvLowered}, {"bvRaised", bvRaised}};
    if (panel && is("BevelInner")) return panel->SetBevels(Enum(p, bevels), panel->BevelOuter());
    if (panel && is("BevelOuter")) return panel->SetBevels(panel->BevelInner(), Enum(p, bevels));
    if ((form || panel) && is("Color")) return c->SetColor(Color(p));
    if (image && is("Stretch")) return image->SetStretch(Bool(p));
    // TabOrder is accepted only on panels, buttons and edits.
    if ((panel || button || edit) && is("TabOrder")) return c->SetTabOrder(Int(p));

    // The window.
    if (form && is("BorderIcons")) {
      const auto icons = Set(p, {"biSystemMenu", "biMinimize", "biMaximize", "biHelp"});
      // Any non-empty set turns the icons on, whatever its elements: [biHelp] and [biMinimize,
      // biMaximize] both pass true. Only [] turns them off.
      return form->SetBorderIcons(!icons.empty());
    }
    // Only bsSizeable is accepted, and it changes nothing. Any other style fails.
    if (form && is("BorderStyle")) return void(Enum<int>(p, {{"bsSizeable", 0}}));
    if (form && is("Position")) {
      return form->SetPosition(Enum<TPosition>(p, {{"poDesigned", poDesigned},
                                                   {"poDefault", poDefault},
                                                   {"poDefaultPosOnly", poDefaultPosOnly},
                                                   {"poDefaultSizeOnly", poDefaultSizeOnly},
                                                   {"poScreenCenter", poScreenCenter}}));
    }
    if (form && is("WindowState")) {
      return form->SetWindowState(
          Enum<TWindowState>(p, {{"wsNormal", wsNormal}, {"wsMinimized", wsMinimized}, {"wsMaximized", wsMaximized}}));
    }
    if (form && is("AutoScroll")) {
      // Only False is accepted, and it has no effect.
      if (Bool(p)) Fail(p.line, "AutoScroll: unsupported value True");
      return;
    }
    // The design resolution: the description's pixels are used as they stand.
    if (form && (is("PixelsPerInch") || is("TextHeight"))) return void(Int(p));

    // Fonts. Character sets do not apply to the desktop's Unicode fonts.
    if (!image) {
      if (is("Font.Charset")) {
        if (p.value.kind == Value::Kind::Integer) return void(Int(p));
        // The entry is read and ignored. It may be any in-range number, or an identifier longer
        // than eight characters ending in _CHARSET, such as DEFAULT_CHARSET. A bare _CHARSET is
        // too short and fails.
        if (p.value.kind == Value::Kind::Identifier && p.value.text.size() > 8 &&
            SameName(std::string_view(p.value.text).substr(p.value.text.size() - 8), "_CHARSET")) {
          return;
        }
        Fail(p.line, p.name + ": unsupported value " + Shown(p.value));
      }
      // Each Font entry sets its part of the gathered font and marks the font as written.
      if (is("Font.Color")) return void((font.value.Color = Color(p), font.any = true));
      if (is("Font.Height")) return void((font.value.Height = Int(p), font.any = true));
      if (is("Font.Name")) return void((font.value.Name = Text(p), font.any = true));
      if (is("Font.Style")) {
        // The style replaces all four flags at once: [fsBold] also clears italic, underline and
        // strike-out that the control's font had.
        const auto style = Set(p, {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"});
        font.value.Bold = Has(style, "fsBold");
        font.value.Italic = Has(style, "fsItalic");
        font.value.Underline = Has(style, "fsUnderline");
        font.value.StrikeOut = Has(style, "fsStrikeOut");
        font.any = true;
        return;
      }
      // This is only recorded, and ApplyProperties acts on it. On the form itself, ParentFont ends
      // in the unknown-property failure.
      if (!form && is("ParentFont")) return void(font.parentFont = Bool(p) ? 1 : 0);
    }

    // Events.
    if (button && is("OnClick")) return button->SetOnClick(Handler(p));
    // The form's events are stored on its members here, not called.
    if (form && is("OnCreate")) return void(form->OnCreate = Handler(p));
    if (form && is("OnResize")) return void(form->OnResize = Handler(p));
    if (form && is("OnDestroy")) return void(form->OnDestroy = Handler(p));

    // Reached by an unknown name, and also by a known name on the wrong kind of control.
    Fail(p.line, "unknown property " + p.name + " of " + obj.name + " (" + obj.className + ")");
  }

  TForm& form_;
  std::string source_;
};

void TForm::LoadFromResource(const char* resource) {
  const std::string_view text = FindResource(resource);
  // An empty description is reported as not found, just like a missing one.
  if (text.empty()) throw Exception(std::string("Form description ") + resource + " not found");
  LoadFromText(text, resource);
}

void TForm::LoadFromText(std::string_view text, const char* source) {
  // The whole text is parsed before the builder makes any control.
  const Object root = formtext::Parse(text, source);
  FormBuilder(*this, source).Build(root);
}
