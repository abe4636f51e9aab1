#include "stream/stream_rle.h"

#include <cstring>

#include "platform/errors.h"
#include "stream/rle_packet.h"

int64_t MyStreamFilter::Seek(int64_t, SeekOrigin) { return 0; }

void FilterThread::Execute() {
  try {
    Filter->Flush();
  } catch (...) {
    error_ = std::current_exception();
  }
  Filter->SetDone();
}

RLEdecodeFilter::RLEdecodeFilter(std::unique_ptr<Stream> source)
    : RLEdecodeFilter(std::move(source), nullptr, NoWrite) {}

RLEdecodeFilter::RLEdecodeFilter(std::unique_ptr<Stream> source, std::unique_ptr<Stream> sink,
                                 uint8_t mode)
    : Source(std::move(source)), Sink(std::move(sink)), Mode(mode) {}

std::unique_ptr<RLEdecodeFilter> RLEdecodeFilter::ForWriting(std::unique_ptr<Stream> sink) {
  return std::unique_ptr<RLEdecodeFilter>(new RLEdecodeFilter(nullptr, std::move(sink), NoRead));
}

RLEdecodeFilter::~RLEdecodeFilter() {
  flusher_.reset();
  try {
    Flush();
  } catch (...) {
    // A destructor cannot report; see the header.
  }
  Sink.reset();
  Source.reset();
}

bool RLEdecodeFilter::FillInput() {
  if (!Source) return false;
  bool moved = false;
  for (;;) {
    int32_t room;
    uint8_t* to = InRing.WriteSpan(&room);
    if (room == 0) return moved;
    int32_t got = Source->Read(to, room);
    if (got == 0) return moved;
    if (got < 0 || got > room) Throw<EStreamError>("buffer inconsistent");
    InRing.Commit(got);
    moved = true;
  }
}

bool RLEdecodeFilter::HasWholePacket() const {
  int32_t held = InRing.GetCount();
  if (held < 2) return false;
  uint8_t control = InRing.PeekByte();
  return IsRleRepeat(control) || held >= RleCount(control) + 1;
}

bool RLEdecodeFilter::DecodePacket() {
  if (!HasWholePacket()) return false;
  uint8_t control = InRing.PeekByte();
  int32_t n = RleCount(control);
  if (OutRing.GetCount() >= RingBuffer::RingSize - n) return false;
  uint8_t scratch[kRleMaxCount];
  if (IsRleRepeat(control)) {
    std::memset(scratch, InRing.PeekAt(1), static_cast<size_t>(n));
    InRing.Consume(2);
  } else {
    InRing.Consume(1);
    InRing.Read(scratch, n);
  }
  OutRing.Write(scratch, n);
  return true;
}

int32_t RLEdecodeFilter::DecodeInto(uint8_t* out, int32_t room) {
  int32_t produced = 0;
  for (;;) {
    int32_t held = InRing.GetCount();
    if (held < 2) break;
    uint8_t control = InRing.PeekByte();
    int32_t n = RleCount(control);
    if (n > room - produced) break;
    if (IsRleRepeat(control)) {
      std::memset(out + produced, InRing.PeekAt(1), static_cast<size_t>(n));
      InRing.Consume(2);
    } else {
      if (held < n + 1) break;
      InRing.Consume(1);
      InRing.Read(out + produced, n);
    }
    produced += n;
  }
  return produced;
}

bool RLEdecodeFilter::DrainOutput() {
  if (!Sink) return false;
  int32_t n = OutRing.GetCount();
  if (n == 0) return false;
  return Sink->CopyFrom(OutRing, n) > 0;
}

int32_t RLEdecodeFilter::Read(void* buffer, int32_t count) {
  if (Mode & NoRead) Throw<EReadError>("This filter does not support reading");
  if (count <= 0) return 0;
  uint8_t* out = static_cast<uint8_t*>(buffer);
  int32_t delivered = OutRing.Read(out, count);
  while (delivered < count) {
    delivered += DecodeInto(out + delivered, count - delivered);
    if (delivered == count) break;
    if (HasWholePacket()) {
      // The next packet yields more than the caller still wants: park its
      // output in OutRing (empty here) and hand over the part that fits.
      DecodePacket();
      delivered += OutRing.Read(out + delivered, count - delivered);
      continue;
    }
    // No complete packet left in InRing. Only an exhausted source ends the
    // stream, so a long run of count-0 packets cannot end it early.
    if (!FillInput()) break;
  }
  return delivered;
}

int32_t RLEdecodeFilter::Write(const void* buffer, int32_t count) {
  if (Mode & NoWrite) Throw<EWriteError>("This filter does not support writing.");
  const uint8_t* in = static_cast<const uint8_t*>(buffer);
  int32_t accepted = 0;
  while (accepted < count) {
    while (DrainOutput() || DecodePacket()) {
    }
    int32_t taken = InRing.Write(in + accepted, count - accepted);
    if (taken == 0) break;
    accepted += taken;
  }
  return accepted;
}

void RLEdecodeFilter::Flush() {
  bool moved;
  do {
    moved = false;
    while (FillInput()) moved = true;
    while (DecodePacket()) moved = true;
    while (DrainOutput()) moved = true;
  } while (moved);
}

void RLEdecodeFilter::FlushAsync() {
  flusher_.reset();  // one background flush at a time
  Done = false;
  flusher_ = std::make_unique<FilterThread>(this);
  flusher_->Start();
}

bool RLEdecodeFilter::IsDone() {
  if (!Done) return false;
  if (flusher_) {
    flusher_->WaitFor();
    std::exception_ptr error = flusher_->Error();
    flusher_.reset();
    if (error) std::rethrow_exception(error);
  }
  return true;
}

void RLEdecodeFilter::SetDone() { Done = true; }
