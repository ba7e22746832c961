// Numbers of the Updater's templates, strings, images and controls.
#pragma once

namespace updater_ids {

enum Resource {
    IDD_ABOUTBOX = 100,
    IDS_ABOUTBOX = 101,
    IDD_UPDATER_DIALOG = 102,
    IDR_MAINFRAME = 128,  // the library's icon
    IDD_NEW_VERSION = 129,
    IDB_BACKGROUND = 143,
};

enum Control {
    IDC_PRODUCT_NAME = 1000,
    IDC_INSTALLED_VERSION = 1001,
    IDC_STATUS = 1002,
    IDC_MAKER_VERSION = 1003,
    IDC_DOWNLOAD_SITE_VERSION = 1004,
    IDC_OFFER_TEXT = 1003,
    IDC_NOT_NOW = 1004,
    IDC_NEVER = 1005,
    IDC_QUESTION = 1006,
};

// The About item of the status window's menu.
constexpr int IDM_ABOUTBOX = 16;

}  // namespace updater_ids
