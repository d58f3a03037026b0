#pragma once

namespace vth {

// Gives Qt's own texts (standard buttons such as 确定 / 是 / 否 / 取消, file and print
// dialogs) in Chinese, from Qt's installed translation. Call once the QApplication
// exists; false when the translation is not installed (the texts stay English).
bool InstallStandardTexts();

}  // namespace vth
