/*
 * Builds the request for a MessageDlg or ShowMessage box and hands it to the current dialog host,
 * which is the Qt host unless SetDialogHost installed another. Building and showing are separate
 * functions, so a request can be checked without showing anything. The show functions put back the
 * normal cursor until the host returns, so the pointer over the box is normal even inside a busy
 * scope.
 */
#include "platform/gui/boxes/Dialogs.h"

#include "platform/base/Exception.h"
#include "platform/gui/boxes/Title.h"
#include "platform/gui/busy/BusyCursor.h"
#include "platform/text/FixedText.h"

namespace {
// Never deleted here: a host given to SetDialogHost must stay alive while it is set.
DialogHost* g_host = nullptr;
}  // namespace

DialogHost& CurrentDialogHost() { return g_host != nullptr ? *g_host : QtDialogHost(); }

void SetDialogHost(DialogHost* host) { g_host = host; }

BoxRequest MakeMessageDlgRequest(const AnsiString& text, TMsgDlgType type, const TMsgDlgButtons& buttons) {
  BoxRequest r;
  r.kind = BoxKind::Confirmation;
  r.text = text;
  switch (type) {
    case mtConfirmation:
      r.icon = BoxIcon::Question;
      r.title = TX("確認");
      break;
    case mtWarning:
      r.icon = BoxIcon::Warning;
      r.title = TX("警告");
      break;
    case mtError:
      r.icon = BoxIcon::Stop;
      r.title = TX("エラー");
      break;
    case mtInformation:
      r.icon = BoxIcon::Information;
      r.title = TX("情報");
      break;
    case mtCustom:
      r.icon = BoxIcon::None;
      r.title = ApplicationTitle();
      break;
  }
  // Checked before an empty set is turned into OK, so {mbYes, mbHelp} throws even though Yes alone
  // is fine.
  for (TMsgDlgBtn b : buttons) {
    if (b != mbYes && b != mbNo && b != mbOK && b != mbCancel) {
      throw Exception("MessageDlg: only the Yes, No, OK and Cancel buttons are supported");
    }
  }
  const TMsgDlgButtons set = buttons.empty() ? TMsgDlgButtons{mbOK} : buttons;
  struct Made {
    TMsgDlgBtn button;
    const char* caption;
    int result;
  };
  // This table, not the caller's set, fixes the button order and pairs each caption with its modal
  // result.
  const Made order[] = {{mbYes, "はい(&Y)", mrYes},
                        {mbNo, "いいえ(&N)", mrNo},
                        {mbOK, "OK", mrOk},
                        {mbCancel, "ｷｬﾝｾﾙ", mrCancel}};
  // Searches the results already pushed, giving the button index or -1.
  auto indexOf = [&r](int result) {
    for (size_t i = 0; i < r.results.size(); ++i) {
      if (r.results[i] == result) return static_cast<int>(i);
    }
    return -1;
  };
  for (const Made& m : order) {
    if (set.count(m.button) == 0) continue;
    r.buttons.push_back(TX(m.caption));
    r.results.push_back(m.result);
  }
  // {mbYes, mbNo} gives buttons Yes, No with default 0; {mbNo} alone falls through to 0, the No
  // button.
  r.defaultButton = indexOf(mrOk) >= 0 ? indexOf(mrOk) : indexOf(mrYes) >= 0 ? indexOf(mrYes) : 0;
  // {mbYes} alone has no Cancel, No or OK, so the escape index stays -1 and the box gets no escape
  // button.
  r.escapeButton = indexOf(mrCancel) >= 0 ? indexOf(mrCancel) : indexOf(mrNo) >= 0 ? indexOf(mrNo) : indexOf(mrOk);
  return r;
}

// The help context is accepted but not used.
int MessageDlg(const AnsiString& text, TMsgDlgType type, const TMsgDlgButtons& buttons, int /*helpContext*/) {
  const BoxRequest request = MakeMessageDlgRequest(text, type, buttons);
  const gui::NormalCursorScope normal;
  return CurrentDialogHost().ShowBox(request);
}

BoxRequest MakeShowMessageRequest(const AnsiString& text) {
  BoxRequest r;
  r.kind = BoxKind::Plain;
  r.icon = BoxIcon::None;
  r.title = ApplicationTitle();
  r.text = text;
  r.buttons = {"OK"};
  r.results = {mrOk};
  r.defaultButton = 0;
  r.escapeButton = 0;
  return r;
}

void ShowMessage(const AnsiString& text) {
  const gui::NormalCursorScope normal;
  CurrentDialogHost().ShowBox(MakeShowMessageRequest(text));
}
