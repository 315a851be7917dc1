/*
 * One-button notice whose heading, body and button texts are all chosen by the caller.
 */
#include "ui/dialogs/notice_dialog.h"

#include "ui/graphics/resource_ids.h"

namespace lite {

NoticeDialog::NoticeDialog(uint32_t language_id, int heading_id, int body_id, int button_id)
    : MessageDialog(language_id),
      heading_id_(heading_id),
      body_id_(body_id),
      button_id_(button_id) {}

void NoticeDialog::LoadContent() {
  // The base call runs first, then the three caller-chosen texts are set.
  MessageDialog::LoadContent();
  SetText(IDC_TITLE, heading_id_);
  SetText(IDC_BODY, body_id_);
  SetText(IDC_FIRST_BUTTON, button_id_);
}

void NoticeDialog::LayoutButtons() {
  // Hidden after the base layout has placed both buttons, so only the first, which ends the dialog
  // with 1, remains.
  MessageDialog::LayoutButtons();
  HideControl(IDC_SECOND_BUTTON);
}

}  // namespace lite
