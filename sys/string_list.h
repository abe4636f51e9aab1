// A list of texts, in the order they were added (duplicates kept).
#pragma once

#include <string>
#include <vector>

using StringList = std::vector<std::string>;
