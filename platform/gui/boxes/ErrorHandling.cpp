/*
 * Shows errors as a stop-icon box titled with the application's title, and runs event handlers so
 * that any exception ends in that box or in silence rather than leaving the handler.
 */
#include "platform/gui/boxes/ErrorHandling.h"

#include "platform/gui/boxes/Dialogs.h"
#include "platform/gui/boxes/Title.h"
#include "platform/gui/busy/BusyCursor.h"

void ShowErrorBox(const AnsiString& message) {
  BoxRequest request;
  request.kind = BoxKind::Error;
  request.icon = BoxIcon::Stop;
  request.title = ApplicationTitle();
  request.text = message + ".";
  request.buttons = {"OK"};
  request.results = {mrOk};
  request.defaultButton = 0;
  request.escapeButton = 0;
  const gui::NormalCursorScope normal;
  CurrentDialogHost().ShowBox(request);
}

void DispatchEvent(const std::function<void()>& handler) {
  try {
    try {
      handler();
    } catch (const EAbort&) {
    } catch (const Exception& e) {
      // Checked before std::exception so that the platform exception's own message is shown.
      ShowErrorBox(e.Message());
    } catch (const std::exception& e) {
      ShowErrorBox(e.what());
    } catch (...) {
      ShowErrorBox("Unknown error");
    }
  } catch (...) {
    // Nothing may pass through the window system, not even a failing box.
  }
}
