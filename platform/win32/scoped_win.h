// Scoped holders for Win32 resources. Each owns one kernel handle, window,
// GDI object, device context, selection or COM reference and gives it back
// when its scope ends, on every path out, exceptions included. None can be
// copied; the owning ones can be moved.
//
// Win32 code acquires a resource straight into one of these; no function
// pairs an acquire with its release by hand.
#pragma once

#include <windows.h>
#include <objbase.h>

#include <utility>

// Owns a value of Traits::Type; Traits says which value means "none" and how
// a value is given back:
//   static Type Invalid();
//   static bool IsValid(Type value);
//   static void Free(Type value);
template <typename Traits>
class ScopedResource {
 public:
  using Type = typename Traits::Type;

  ScopedResource() = default;
  explicit ScopedResource(Type value) : value_(value) {}
  ~ScopedResource() { reset(); }
  ScopedResource(ScopedResource&& other) noexcept : value_(other.release()) {}
  ScopedResource& operator=(ScopedResource&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  ScopedResource(const ScopedResource&) = delete;
  ScopedResource& operator=(const ScopedResource&) = delete;

  Type get() const { return value_; }
  // Lets the holder stand where the Win32 call wants the plain value.
  operator Type() const { return value_; }
  bool valid() const { return Traits::IsValid(value_); }

  // Frees the held value (if any) and holds value instead.
  void reset(Type value = Traits::Invalid()) {
    Type old = std::exchange(value_, value);
    if (Traits::IsValid(old)) Traits::Free(old);
  }
  // Gives up ownership without freeing; the caller frees the value.
  Type release() { return std::exchange(value_, Traits::Invalid()); }

 private:
  Type value_ = Traits::Invalid();
};

// A kernel object handle (a file, a thread), closed with CloseHandle. Both
// INVALID_HANDLE_VALUE and null mean none.
struct KernelHandleTraits {
  using Type = HANDLE;
  static Type Invalid() { return INVALID_HANDLE_VALUE; }
  static bool IsValid(Type h) { return h != INVALID_HANDLE_VALUE && h != nullptr; }
  static void Free(Type h) { CloseHandle(h); }
};
using ScopedHandle = ScopedResource<KernelHandleTraits>;

// A search handle of FindFirstFile, closed with FindClose.
struct FindHandleTraits {
  using Type = HANDLE;
  static Type Invalid() { return INVALID_HANDLE_VALUE; }
  static bool IsValid(Type h) { return h != INVALID_HANDLE_VALUE; }
  static void Free(Type h) { FindClose(h); }
};
using ScopedFindHandle = ScopedResource<FindHandleTraits>;

// An open registry key, closed with RegCloseKey.
struct RegKeyTraits {
  using Type = HKEY;
  static Type Invalid() { return nullptr; }
  static bool IsValid(Type h) { return h != nullptr; }
  static void Free(Type h) { RegCloseKey(h); }
};
using ScopedRegKey = ScopedResource<RegKeyTraits>;

// A window destroyed with DestroyWindow, children and all.
struct WindowTraits {
  using Type = HWND;
  static Type Invalid() { return nullptr; }
  static bool IsValid(Type h) { return h != nullptr; }
  static void Free(Type h) { DestroyWindow(h); }
};
using ScopedWindow = ScopedResource<WindowTraits>;

// A GDI object of our own (font, brush, bitmap), deleted with DeleteObject.
// It must not be selected into a device context by then.
template <typename Object>
struct GdiObjectTraits {
  using Type = Object;
  static Type Invalid() { return nullptr; }
  static bool IsValid(Type h) { return h != nullptr; }
  static void Free(Type h) { DeleteObject(h); }
};
template <typename Object>
using ScopedGdiObject = ScopedResource<GdiObjectTraits<Object>>;
using ScopedFont = ScopedGdiObject<HFONT>;
using ScopedBrush = ScopedGdiObject<HBRUSH>;
using ScopedBitmap = ScopedGdiObject<HBITMAP>;

// A memory device context of CreateCompatibleDC, deleted with DeleteDC.
struct MemoryDcTraits {
  using Type = HDC;
  static Type Invalid() { return nullptr; }
  static bool IsValid(Type h) { return h != nullptr; }
  static void Free(Type h) { DeleteDC(h); }
};
using ScopedMemoryDC = ScopedResource<MemoryDcTraits>;

// The device context of a window (null: the screen), from GetDC; given back
// with ReleaseDC.
class ScopedWindowDC {
 public:
  explicit ScopedWindowDC(HWND window) : window_(window), dc_(GetDC(window)) {}
  ~ScopedWindowDC() {
    if (dc_) ReleaseDC(window_, dc_);
  }
  ScopedWindowDC(const ScopedWindowDC&) = delete;
  ScopedWindowDC& operator=(const ScopedWindowDC&) = delete;

  HDC get() const { return dc_; }

 private:
  HWND window_;
  HDC dc_;
};

// The painting of one WM_PAINT: BeginPaint now, EndPaint at the end.
class ScopedPaint {
 public:
  explicit ScopedPaint(HWND window) : window_(window), dc_(BeginPaint(window, &paint_)) {}
  ~ScopedPaint() { EndPaint(window_, &paint_); }
  ScopedPaint(const ScopedPaint&) = delete;
  ScopedPaint& operator=(const ScopedPaint&) = delete;

  HDC get() const { return dc_; }

 private:
  HWND window_;
  PAINTSTRUCT paint_{};
  HDC dc_;
};

// Selects object into dc for the scope and then selects back what was
// there before. A null object selects nothing.
class ScopedSelectObject {
 public:
  ScopedSelectObject(HDC dc, HGDIOBJ object)
      : dc_(dc), previous_(object ? SelectObject(dc, object) : nullptr) {}
  ~ScopedSelectObject() {
    if (previous_) SelectObject(dc_, previous_);
  }
  ScopedSelectObject(const ScopedSelectObject&) = delete;
  ScopedSelectObject& operator=(const ScopedSelectObject&) = delete;

 private:
  HDC dc_;
  HGDIOBJ previous_;
};

// Saves the whole state of dc (clipping, colours, selections) and restores
// it when the scope ends.
class ScopedSaveDC {
 public:
  explicit ScopedSaveDC(HDC dc) : dc_(dc), saved_(SaveDC(dc)) {}
  ~ScopedSaveDC() {
    if (saved_) RestoreDC(dc_, saved_);
  }
  ScopedSaveDC(const ScopedSaveDC&) = delete;
  ScopedSaveDC& operator=(const ScopedSaveDC&) = delete;

 private:
  HDC dc_;
  int saved_;
};

// A COM interface pointer, released when the scope ends, also after a
// failed step. Filled through out() or out_void() by the call that creates
// or queries it.
template <typename Interface>
class ComRef {
 public:
  ComRef() = default;
  ~ComRef() {
    if (ptr_) ptr_->Release();
  }
  ComRef(const ComRef&) = delete;
  ComRef& operator=(const ComRef&) = delete;

  Interface* get() const { return ptr_; }
  Interface* operator->() const { return ptr_; }
  Interface** out() { return &ptr_; }
  void** out_void() { return reinterpret_cast<void**>(&ptr_); }

 private:
  Interface* ptr_ = nullptr;
};

// Memory the shell hands out with the COM allocator (an item ID list),
// freed with CoTaskMemFree.
template <typename Pointer>
struct CoTaskMemTraits {
  using Type = Pointer;
  static Type Invalid() { return nullptr; }
  static bool IsValid(Type p) { return p != nullptr; }
  static void Free(Type p) { CoTaskMemFree(p); }
};
template <typename Pointer>
using ScopedCoTaskMem = ScopedResource<CoTaskMemTraits<Pointer>>;

// Memory the system allocated for the caller (a security descriptor, a
// SID from its text), given back with LocalFree.
struct LocalMemoryTraits {
  using Type = HLOCAL;
  static Type Invalid() { return nullptr; }
  static bool IsValid(Type h) { return h != nullptr; }
  static void Free(Type h) { LocalFree(h); }
};
using ScopedLocalMemory = ScopedResource<LocalMemoryTraits>;
