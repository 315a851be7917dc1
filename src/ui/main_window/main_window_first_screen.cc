/*
 * Builds and places the first screen's controls and handles its clicks. CreateCustomControls wraps
 * the template's controls in owner-drawn buttons, check boxes and link labels, all drawn over
 * background_image_. It must therefore follow the background and the fonts set up in OnInitDialog.
 * LayoutFirstScreen then places them from the scaled layout rectangles, showing only the boxes
 * that the layout type asks for. Pictures come from the preloader started in the constructor, or
 * are decoded on the spot. Each click reports an event to the installer when one exists.
 */
#include "ui/main_window/main_window.h"

#include <oleacc.h>
#include <shellapi.h>

#include "base/string_conversion.h"
#include "config/brand_info.h"
#include "install/installer.h"
#include "ui/controls/image_button.h"
#include "ui/controls/image_check_box.h"
#include "ui/controls/link_label.h"
#include "ui/graphics/drawing.h"
#include "ui/graphics/link_markup.h"
#include "ui/graphics/resource_ids.h"
#include "ui/graphics/scale_factor.h"
#include "ui/graphics/text_metrics.h"
#include "ui/main_window/main_window_internal.h"

namespace lite {

using main_window_internal::kBlack;
using main_window_internal::PlaceControl;

void MainWindow::CreateCustomControls() {
  const HWND window = this->window();
  // Install draws its text in black with font 2. Close has no font, since it carries no text.
  install_button_ = std::make_unique<ImageButton>(
      FirstScreenPicture(theme_->InstallButtonImages()), kBlack, font(2),
      ::GetDlgItem(window, IDC_INSTALL_BUTTON), background_image_, 0, 0);
  close_button_ = std::make_unique<ImageButton>(
      FirstScreenPicture(theme_->CloseButtonImages()), kBlack, nullptr,
      ::GetDlgItem(window, IDC_CLOSE_BUTTON), background_image_, 0, 0);
  // Close shows no text, so its accessible name is set explicitly as a push button.
  close_button_->accessible().SetAccessibleInfo(ROLE_SYSTEM_PUSHBUTTON, String(408),
                                                std::wstring());

  // The default box starts checked only when the brand asks for it and the browser can be made
  // default.
  const bool default_checked =
      brand_info_ && brand_info_->make_browser_default() && can_make_default_;
  const HWND default_box = ::GetDlgItem(window, IDC_DEFAULT_CHECK_BOX);

  // One decoded strip for the three boxes.
  const ResourceBitmap box = FirstScreenPicture(theme_->CheckBoxImages());
  auto check_box = [&](HWND control, bool checked) {
    return std::make_unique<ImageCheckBox>(box, theme_->LabelColour(), font(3), control,
                                           background_image_, checked, theme_->LabelAlpha(),
                                           true);
  };
  default_check_box_ = check_box(default_box, default_checked);
  statistics_check_box_ = check_box(::GetDlgItem(window, IDC_STATISTICS_CHECK_BOX),
                                    brand_info_ && brand_info_->send_statistics());
  // The third box always starts checked.
  mirra_check_box_ = check_box(::GetDlgItem(window, IDC_MIRRA_CHECK_BOX), true);

  licence_link_ = std::make_unique<LinkLabel>(::GetDlgItem(window, IDC_LICENCE_LINK),
                                              theme_->LabelColour(), theme_->LabelAlpha(),
                                              font(4), background_image_, DT_SINGLELINE);
  // The link's accessible name is the note string with its parentheses removed.
  licence_link_->accessible().SetAccessibleInfo(ROLE_SYSTEM_LINK, RemoveParentheses(String(430)),
                                                std::wstring());
  privacy_link_ = std::make_unique<LinkLabel>(::GetDlgItem(window, IDC_PRIVACY_LINK),
                                              theme_->LabelColour(), theme_->LabelAlpha(),
                                              font(4), background_image_);
  privacy_link_->accessible().SetAccessibleInfo(ROLE_SYSTEM_LINK, String(417), std::wstring());
}

void MainWindow::LayoutFirstScreen() {
  const HWND window = this->window();
  PlaceControl(::GetDlgItem(window, IDC_TITLE), ScaleRect(layout_->TitleRect()));

  // The layout type says which boxes the distribution leaves to the user;
  // a box not shown keeps an empty rectangle. Returns where the box went.
  auto place_box = [&](ImageCheckBox* box, int bit, const RECT& layout_rect) {
    RECT rect = {0, 0, 0, 0};
    if (layout_->type() & bit) {
      rect = ScaleRect(layout_rect);
      rect.bottom = rect.top + box->MeasureHeight(rect);
      ::ShowWindow(box->window(), SW_SHOWNA);
    }
    PlaceControl(box->window(), rect);
    return rect;
  };
  place_box(default_check_box_.get(), kDefaultBox, layout_->DefaultCheckBoxRect());
  place_box(mirra_check_box_.get(), kMirraBox, layout_->MirraCheckBoxRect());
  const RECT statistics =
      place_box(statistics_check_box_.get(), kStatisticsBox, layout_->StatisticsCheckBoxRect());
  if (layout_->type() & kStatisticsBox) {
    // The privacy link goes right under the statistics box, sized to its own text as measured with
    // font 4.
    const HWND link = ::GetDlgItem(window, IDC_PRIVACY_LINK);
    SIZE size = {};
    {
      ScopedMeasuringDc dc;
      ScopedSelectObject select(dc.get(), font(4));
      size = TextExtent(dc.get(), WindowText(link));
    }
    // Indented by the box's margin. For example, a margin of 20 and a scaled layout left of 40 put
    // the link at x = 60.
    const int left = statistics_check_box_->margin() + Scale(layout_->PrivacyLinkRect().left);
    PlaceControl(link, RECT{left, statistics.bottom, left + size.cx, statistics.bottom + size.cy});
  } else {
    // Without its box the link has no place; at no size it would still be
    // a tab stop, and Enter on it would open the page.
    ::ShowWindow(::GetDlgItem(window, IDC_PRIVACY_LINK), SW_HIDE);
  }

  const HWND install = ::GetDlgItem(window, IDC_INSTALL_BUTTON);
  const RECT install_rect = ScaleRect(layout_->InstallButtonRect());
  // The layout gives only the top-left corner. The button's size comes from its picture.
  const SIZE install_size = install_button_->Size();
  PlaceControl(install, RECT{install_rect.left, install_rect.top,
                             install_rect.left + install_size.cx,
                             install_rect.top + install_size.cy});
  const RECT close_rect = ScaleRect(layout_->CloseButtonRect());
  const SIZE close_size = close_button_->Size();
  PlaceControl(::GetDlgItem(window, IDC_CLOSE_BUTTON),
               RECT{close_rect.left, close_rect.top, close_rect.left + close_size.cx,
                    close_rect.top + close_size.cy});
}

void MainWindow::OnInstallClicked() {
  // Quick start began the installation without a click: there is no click
  // time or click event to send.
  if (quick_start_) return;
  // The exchange lets only the first click through, even if clicks arrive twice.
  if (install_clicked_.exchange(true)) return;
  if (installer_) {
    installer_->RecordOkButtonTime();
    installer_->SendButtonClickedEvent("install");
    installer_->SendInstallButtonClickedEvent();
  }
  // Switches to the progress layout and repaints the whole window.
  LayoutProgressDialog();
  ::InvalidateRect(window(), nullptr, TRUE);
}

void MainWindow::OnLinkClicked(int id) {
  if (!brand_info_) return;
  // The privacy address adds the interface language as a query. The licence address comes from the
  // brand info.
  const std::wstring address =
      id == IDC_PRIVACY_LINK
          ? UTF8ToWide(brand_info_->privacy_policy_url + "?lang=" + brand_info_->interface_language)
          : brand_info_->GetLicenseLinkUrl();
  ::ShellExecuteW(window(), L"open", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  // The event carries the address that was actually opened.
  if (installer_) installer_->SendLinkClickedEvent(WideToUTF8(address));
}

ResourceBitmap MainWindow::FirstScreenPicture(const ImageIds& ids) {
  ResourceBitmap picture;
  // Uses the picture decoded ahead when the preloader has it, and otherwise decodes it now.
  if (pictures_ahead_.Take(ids.normal, ids.high_resolution, &picture)) return picture;
  return ResourceBitmap::Scaled(ids.normal, ids.high_resolution);
}

ImageCheckBox* MainWindow::CheckBoxFor(int id) const {
  switch (id) {
    case IDC_DEFAULT_CHECK_BOX:
      return default_check_box_.get();
    case IDC_STATISTICS_CHECK_BOX:
      return statistics_check_box_.get();
    case IDC_MIRRA_CHECK_BOX:
      return mirra_check_box_.get();
    default:
      return nullptr;
  }
}

void MainWindow::OnCheckBoxClicked(int id) {
  // The box is toggled first, and the event follows.
  if (ImageCheckBox* box = CheckBoxFor(id)) box->Toggle();
  if (!installer_) return;
  // Only the three box ids reach here, so any id other than the first two is the third box.
  installer_->SendCheckBoxChosenEvent(id == IDC_DEFAULT_CHECK_BOX      ? "default"
                                      : id == IDC_STATISTICS_CHECK_BOX ? "sendstat"
                                                                       : "mirrashortcut");
}

}  // namespace lite
