#pragma once
// The program's data folder: "orlith/quillbox/" below the user's application-data folder, with the
// "__personal" and "wizard" rules of TStringutils::GetSpecialFolder; ends in "/". Not created here.
#include <QString>

namespace plat {

QString DataFolder();

} // namespace plat
