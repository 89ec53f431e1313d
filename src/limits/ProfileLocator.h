#pragma once

#include <string>
#include <vector>

#include "limits/LimitProfile.h"

namespace quorvant {

// The folders profiles are looked up in by name, the user's own first: the per-user data folder's
// "profiles", then those installed with the program.
std::vector<std::string> ProfileFolders();

// Reads the profile `nameOrPath`: a path when it names a .json file or holds a '/', else the
// profile whose file name (without .json) or whose "name" is that, case aside. On false `error`
// says why, naming the file and, for a bad profile, the line and field.
bool FindProfile(const std::string& nameOrPath, LimitProfile& profile, std::string& error);

// The profiles there are to choose from, by the names they give themselves, each once (the
// user's own first, as FindProfile takes them), sorted; files that do not read are left out.
std::vector<std::string> AvailableProfileNames();

}  // namespace quorvant
