#include "tools/mkpkg/progress_bar.h"

ProgressBar::ProgressBar(std::ostream& out, bool enabled, std::string label)
    : out_(out), enabled_(enabled), label_(std::move(label)) {}

ProgressBar::~ProgressBar() {
  if (enabled_ && shown_ >= 0) out_ << "\n" << std::flush;
}

void ProgressBar::Update(int64_t done, int64_t total) {
  if (!enabled_) return;
  int percent = total <= 0 ? 100 : static_cast<int>(done * 100 / total);
  if (percent == shown_) return;
  shown_ = percent;
  constexpr int kWidth = 30;
  int filled = percent * kWidth / 100;
  out_ << "\r" << label_ << " [" << std::string(filled, '#') << std::string(kWidth - filled, ' ')
       << "] " << percent << "%" << std::flush;
}
