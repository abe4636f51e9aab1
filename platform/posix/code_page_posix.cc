// POSIX side of code_page.h: the C library's iconv, which knows the Windows
// code pages as "CP<number>"; the host's encoding is UTF-8.
#include <iconv.h>

#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "platform/code_page.h"

namespace {

class Converter {
 public:
  Converter(const std::string& to, const std::string& from)
      : cd_(iconv_open(to.c_str(), from.c_str())) {}
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // Converts all of in; false on any byte that does not convert.
  bool Run(const std::string& in, std::string* out) {
    out->clear();
    // A conversion that failed half-way may have left a shift state.
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    std::vector<char> buffer(4 * in.size() + 16);
    char* src = const_cast<char*>(in.data());
    size_t src_left = in.size();
    char* dst = buffer.data();
    size_t dst_left = buffer.size();
    if (iconv(cd_, &src, &src_left, &dst, &dst_left) == static_cast<size_t>(-1)) return false;
    // Flush a pending shift state; a stateless code page writes nothing.
    if (iconv(cd_, nullptr, nullptr, &dst, &dst_left) == static_cast<size_t>(-1)) return false;
    out->assign(buffer.data(), buffer.size() - dst_left);
    return true;
  }

 private:
  iconv_t cd_;
};

std::string CodePageName(int cp) { return "CP" + std::to_string(cp); }

// Opening a converter costs far more than converting one name, and names
// come by the thousand: each thread keeps the ones it opened.
bool Convert(const std::string& to, const std::string& from, const std::string& in,
             std::string* out) {
  thread_local std::map<std::pair<std::string, std::string>, std::unique_ptr<Converter>> open;
  std::unique_ptr<Converter>& converter = open[{to, from}];
  if (!converter) converter = std::make_unique<Converter>(to, from);
  return converter->ok() && converter->Run(in, out);
}

}  // namespace

bool CodePageKnown(int cp) {
  return cp > 0 && Converter(CodePageName(cp), "UTF-8").ok() &&
         Converter("UTF-8", CodePageName(cp)).ok();
}

bool ToCodePage(const std::string& utf8, int cp, std::string* out) {
  return Convert(CodePageName(cp), "UTF-8", utf8, out);
}

bool FromCodePage(const std::string& text, int cp, std::string* out) {
  return Convert("UTF-8", CodePageName(cp), text, out);
}
