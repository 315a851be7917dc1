/*
 * Resume-or-cancel question with both buttons at the right, which can be shown repeatedly.
 */
#include "ui/dialogs/resume_dialog.h"

#include "ui/graphics/resource_ids.h"

namespace lite {
namespace {

constexpr int kIdsResumeQuestion = 410;
constexpr int kIdsResume = 411;
constexpr int kIdsCancel = 412;

}  // namespace

ResumeDialog::ResumeDialog(uint32_t language_id) : MessageDialog(language_id) {
  // Set here, before any run, so that the buttons are laid out at the right.
  SetButtonMode(kButtonsAtRight);
}

INT_PTR ResumeDialog::Run(HWND owner) {
  const INT_PTR result = RunModal(owner);
  // Detaching after each run lets the same object open a new window next time.
  Detach();
  return result;
}

void ResumeDialog::LoadContent() {
  MessageDialog::LoadContent();
  // No body text is set: this dialog shows only the question and two buttons.
  SetText(IDC_TITLE, kIdsResumeQuestion);
  SetText(IDC_FIRST_BUTTON, kIdsResume);
  SetText(IDC_SECOND_BUTTON, kIdsCancel);
}

}  // namespace lite
