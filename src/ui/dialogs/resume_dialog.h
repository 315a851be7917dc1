#ifndef LITE_UI_DIALOGS_RESUME_DIALOG_H_
#define LITE_UI_DIALOGS_RESUME_DIALOG_H_

#include <windows.h>

#include <cstdint>

#include "ui/dialogs/message_dialog.h"

namespace lite {

// Asks whether to go on when the user closes the progress screen: Resume
// (1) or Cancel (113), both at the right. The main window keeps one and
// shows it as often as the user asks; the setup's close message may end it
// from outside while it is open.
class ResumeDialog : public MessageDialog {
 public:
  explicit ResumeDialog(uint32_t language_id);

  // Shows the dialog modally, owned by |owner| (null: the active window),
  // and detaches when it ends, so that it can be shown again. Returns the
  // EndDialog value.
  INT_PTR Run(HWND owner = nullptr);
  // Whether the dialog is showing: window() is its handle then.
  bool IsOpen() const { return window() != nullptr; }

 protected:
  void LoadContent() override;
};

}  // namespace lite

#endif  // LITE_UI_DIALOGS_RESUME_DIALOG_H_
