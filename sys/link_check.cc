#include "sys/link_check.h"

#include <set>

#include "platform/env.h"
#include "platform/names.h"
#include "sys/path_utils.h"

std::string FirstLinkBelow(const std::string& root, const std::string& path) {
  const std::string base = WithoutTrailingSeparators(root);
  if (path.size() <= base.size() + 1) return "";
  const std::string relative = path.substr(base.size() + 1);
  Env& env = Env::Default();
  std::string place = base;
  for (size_t at = 0; at < relative.size();) {
    size_t end = relative.find_first_of("\\/", at);
    if (end == std::string::npos) end = relative.size();
    place = JoinPath(place, relative.substr(at, end - at));
    if (env.IsLink(place)) return place;
    at = end + 1;
  }
  return "";
}

std::string FirstLinkOnTheWay(const std::string& root, const StringList& names) {
  std::set<std::string> looked_at;
  for (const std::string& name : names) {
    std::string folder = WithoutTrailingSeparators(ExtractFilePath(JoinPath(root, name)));
    if (!looked_at.insert(folder).second) continue;
    const std::string link = FirstLinkBelow(root, folder);
    if (!link.empty()) return link;
  }
  return "";
}
