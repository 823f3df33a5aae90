// Headless stand-in for the part of the Win32 API this project calls.
// Types keep their x64 Windows sizes; wchar_t is the wide type of the ...W functions
// (32-bit here). The functions live in one shared library shared by every module of
// the process, so a host and the plug-ins it loads see one window system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cwchar>

// Sets out the types, constants and functions that callers and the implementation must agree on in
// binary form. Functions are exported with C linkage, so their names stay unmangled and can be
// looked up at run time. Fixed-width types and static assertions hold structure layouts, because
// callers allocate these structures themselves and pass their address, often with a size. A
// windowed program registers a class, creates a window, then loops over GetMessageA,
// TranslateMessage and DispatchMessageA, which lead to its window procedure. Many calls report
// failure through their result, with the reason in GetLastError.
#define WIN32_API extern "C" __attribute__((visibility("default")))
#define WINAPI
#define CALLBACK
#define APIENTRY

// ---------------------------------------------------------------- scalar types
typedef int32_t BOOL;
typedef uint8_t BYTE;
typedef uint16_t WORD;
// Not unsigned long, which is 64 bits wide on LP64 systems and would change the structure layouts
// below.
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef uint32_t UINT;
typedef int32_t INT;
typedef int64_t LONGLONG;
typedef uint64_t ULONGLONG;
// Wide enough for a pointer, so procedures and object addresses can pass through SetWindowLongPtrA
// without loss.
typedef int64_t LONG_PTR;
typedef uint64_t ULONG_PTR;
typedef int64_t INT_PTR;
typedef uint64_t UINT_PTR;
typedef ULONG_PTR DWORD_PTR;
typedef ULONG_PTR SIZE_T;
typedef UINT_PTR WPARAM;
// Signed, unlike WPARAM, so an int of -1 passed as an LPARAM widens to a 64-bit -1.
typedef LONG_PTR LPARAM;
typedef LONG_PTR LRESULT;
typedef char CHAR;
// Four bytes each here, so code must not assume two when it turns character counts into byte
// counts.
typedef wchar_t WCHAR;
typedef CHAR* LPSTR;
typedef const CHAR* LPCSTR;
typedef WCHAR* LPWSTR;
typedef const WCHAR* LPCWSTR;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef DWORD* LPDWORD;
typedef BOOL* LPBOOL;
// Signed 32 bits: codes with the top bit set are negative, which is what SUCCEEDED and FAILED
// test.
typedef LONG HRESULT;
typedef LONG NTSTATUS;
typedef WORD ATOM;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// ---------------------------------------------------------------- handles
typedef void* HANDLE;
// Gives each handle kind its own pointer type, so passing an HDC where an HWND is expected does
// not compile. A handle still converts implicitly to the untyped HANDLE. The structure exists for
// its type alone, and a handle is not meant to be dereferenced.
#define DECLARE_HANDLE(name) \
  struct name##__ {          \
    int unused;              \
  };                         \
  typedef struct name##__* name
DECLARE_HANDLE(HWND);
DECLARE_HANDLE(HINSTANCE);
DECLARE_HANDLE(HRSRC);
// The same type as HINSTANCE, so the two can be exchanged without a cast.
typedef HINSTANCE HMODULE;
typedef HANDLE HGLOBAL;

// Going through LONG_PTR fills all 64 bits. In Win32 FindFirstFileA reports failure with this
// value, while CreateThread, CreateEventA and CreateMutexA use null, so the test has to suit the
// call.
#define INVALID_HANDLE_VALUE ((HANDLE)(LONG_PTR)-1)
// Counts the terminator, which leaves 259 characters for the path.
#define MAX_PATH 260

// Stops the build on a target where these widths differ, since the structure sizes below depend on
// them.
static_assert(sizeof(DWORD) == 4 && sizeof(LONG) == 4 && sizeof(UINT) == 4, "Windows widths");
static_assert(sizeof(WPARAM) == 8 && sizeof(LPARAM) == 8 && sizeof(HANDLE) == 8, "x64 widths");

// ---------------------------------------------------------------- errors
#define ERROR_SUCCESS 0L
#define ERROR_FILE_NOT_FOUND 2L
#define ERROR_PATH_NOT_FOUND 3L
#define ERROR_ACCESS_DENIED 5L
#define ERROR_INVALID_HANDLE 6L
#define ERROR_NOT_ENOUGH_MEMORY 8L
#define ERROR_INVALID_DATA 13L
#define ERROR_NO_MORE_FILES 18L
#define ERROR_GEN_FAILURE 31L
#define ERROR_NOT_SUPPORTED 50L
#define ERROR_INVALID_PARAMETER 87L
#define ERROR_DISK_FULL 112L
#define ERROR_INSUFFICIENT_BUFFER 122L
#define ERROR_INVALID_NAME 123L
#define ERROR_MOD_NOT_FOUND 126L
#define ERROR_PROC_NOT_FOUND 127L
#define ERROR_ALREADY_EXISTS 183L
#define ERROR_FILENAME_EXCED_RANGE 206L
#define ERROR_NOT_OWNER 288L
#define ERROR_INVALID_FLAGS 1004L
#define ERROR_NO_UNICODE_TRANSLATION 1113L
#define ERROR_INVALID_WINDOW_HANDLE 1400L
#define ERROR_INVALID_INDEX 1413L
#define ERROR_INVALID_THREAD_ID 1444L
#define ERROR_RESOURCE_DATA_NOT_FOUND 1812L
#define ERROR_RESOURCE_TYPE_NOT_FOUND 1813L
#define ERROR_RESOURCE_NAME_NOT_FOUND 1814L
#define ERROR_NOT_ENOUGH_QUOTA 1816L
#define ERROR_RESOURCE_ENUM_USER_STOP 15106L

#define S_OK ((HRESULT)0L)
// A success code although it is not S_OK, so results should be tested with SUCCEEDED or FAILED and
// not compared with S_OK.
#define S_FALSE ((HRESULT)1L)
#define E_FAIL ((HRESULT)0x80004005L)
#define E_INVALIDARG ((HRESULT)0x80070057L)
#define SUCCEEDED(hr) (((HRESULT)(hr)) >= 0)
#define FAILED(hr) (((HRESULT)(hr)) < 0)
#define FACILITY_WIN32 7
// Wraps a Win32 error in a failure HRESULT: 5 becomes 0x80070005, and 87 becomes 0x80070057, the
// value of E_INVALIDARG.
static inline HRESULT HRESULT_FROM_WIN32(unsigned long error) {
  // Zero stays S_OK, and a value that already has the top bit set is taken for an HRESULT and
  // returned unchanged, so converting twice does no harm.
  if ((HRESULT)error <= 0) return (HRESULT)error;
  return (HRESULT)((error & 0x0000FFFF) | (FACILITY_WIN32 << 16) | 0x80000000);
}

// Read it directly after the failing call, because later calls may overwrite it. A success does
// not always reset it, so it means something only once a result has shown failure.
WIN32_API DWORD GetLastError(void);
WIN32_API void SetLastError(DWORD error);

// ---------------------------------------------------------------- synchronisation and threads
typedef struct _RTL_CRITICAL_SECTION {
  // Callers provide this storage, so whatever the implementation keeps there must fit 40 bytes at
  // 8-byte alignment. A section must be initialised before use and must not be copied or moved
  // afterwards.
  alignas(8) unsigned char Opaque[40];
} CRITICAL_SECTION, *LPCRITICAL_SECTION;
static_assert(sizeof(CRITICAL_SECTION) == 40, "x64 CRITICAL_SECTION");

WIN32_API void InitializeCriticalSection(LPCRITICAL_SECTION section);
// In Win32 the owning thread may enter again without blocking, and needs one leave for each enter.
WIN32_API void EnterCriticalSection(LPCRITICAL_SECTION section);
// Does not block. Only a nonzero result means the section was entered and has to be left.
WIN32_API BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section);
WIN32_API void LeaveCriticalSection(LPCRITICAL_SECTION section);
WIN32_API void DeleteCriticalSection(LPCRITICAL_SECTION section);

typedef DWORD(WINAPI* LPTHREAD_START_ROUTINE)(LPVOID parameter);
WIN32_API HANDLE CreateThread(void* security, SIZE_T stackSize, LPTHREAD_START_ROUTINE start,
                              LPVOID parameter, DWORD flags, LPDWORD threadId);
// In Win32 this is a pseudo handle that means whichever thread uses it. To let another thread
// refer to this one, pass on its id and use OpenThread.
WIN32_API HANDLE GetCurrentThread(void);
WIN32_API DWORD GetCurrentThreadId(void);
WIN32_API DWORD GetCurrentProcessId(void);
WIN32_API BOOL SetThreadPriority(HANDLE thread, int priority);
WIN32_API int GetThreadPriority(HANDLE thread);
// A handle to a thread of the process that has not ended, signalled once it ends; only
// SYNCHRONIZE and the query rights are offered.
WIN32_API HANDLE OpenThread(DWORD access, BOOL inheritHandle, DWORD threadId);
#define SYNCHRONIZE 0x00100000L
#define THREAD_QUERY_LIMITED_INFORMATION 0x0800
#define CREATE_SUSPENDED 0x00000004
#define STACK_SIZE_PARAM_IS_A_RESERVATION 0x00010000
#define THREAD_PRIORITY_IDLE (-15)
#define THREAD_PRIORITY_LOWEST (-2)
#define THREAD_PRIORITY_BELOW_NORMAL (-1)
#define THREAD_PRIORITY_NORMAL 0
#define THREAD_PRIORITY_ABOVE_NORMAL 1
#define THREAD_PRIORITY_HIGHEST 2
#define THREAD_PRIORITY_TIME_CRITICAL 15
// Lies outside the priority range because 0 and small negative numbers are real priorities.
#define THREAD_PRIORITY_ERROR_RETURN 0x7FFFFFFF

// With manualReset the event stays signalled until ResetEvent; without it, one waiting thread is
// released and the event resets itself.
WIN32_API HANDLE CreateEventA(void* security, BOOL manualReset, BOOL initialState, LPCSTR name);
WIN32_API BOOL SetEvent(HANDLE event);
WIN32_API BOOL ResetEvent(HANDLE event);
WIN32_API HANDLE CreateMutexA(void* security, BOOL initialOwner, LPCSTR name);
// Must be called by the thread that owns the mutex, once for each successful wait.
WIN32_API BOOL ReleaseMutex(HANDLE mutex);
// Waits on events, mutexes and threads alike. Compare the result with the WAIT constants: success
// is 0, so it cannot be used as a truth value.
WIN32_API DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
WIN32_API BOOL CloseHandle(HANDLE handle);
#define INFINITE 0xFFFFFFFF
#define WAIT_OBJECT_0 0x00000000L
// The previous owner ended without releasing the mutex. The waiter owns it now, but the data it
// protects may be half changed.
#define WAIT_ABANDONED 0x00000080L
#define WAIT_TIMEOUT 0x00000102L
#define WAIT_FAILED ((DWORD)0xFFFFFFFF)

// ---------------------------------------------------------------- time
WIN32_API void Sleep(DWORD milliseconds);
// Milliseconds in 32 bits wrap to 0 after about 49.7 days. Unsigned subtraction still gives the
// right interval across the wrap: 0x00000010 minus 0xFFFFFFF0 is 0x20, or 32 ms.
WIN32_API DWORD GetTickCount(void);
WIN32_API ULONGLONG GetTickCount64(void);
// Two views of the same 8 bytes. On a little-endian machine a QuadPart of 0x100000002 reads as
// LowPart 2 and HighPart 1.
typedef union _LARGE_INTEGER {
  struct {
    DWORD LowPart;
    LONG HighPart;
  } u;
  LONGLONG QuadPart;
} LARGE_INTEGER;
// The stand-in's counter runs at 10 MHz on the same clock as GetTickCount.
WIN32_API BOOL QueryPerformanceCounter(LARGE_INTEGER* count);
// Divide a difference of counts by this to get seconds; at 10 MHz, 25000 ticks are 2.5 ms.
WIN32_API BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);

// ---------------------------------------------------------------- files and folders
typedef struct _FILETIME {
  // The low half of a 64-bit count of 100 ns steps. Combine the halves by shifting, not by casting
  // the pointer, as the structure is aligned to only 4 bytes.
  DWORD dwLowDateTime;
  DWORD dwHighDateTime;
} FILETIME;

typedef struct _WIN32_FIND_DATAA {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  // The high half comes first: the size is nFileSizeHigh shifted left by 32 bits, plus
  // nFileSizeLow.
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwReserved0;
  DWORD dwReserved1;
  // Holds the bare name without its folder, so callers have to join it with the folder they
  // searched.
  CHAR cFileName[MAX_PATH];
  CHAR cAlternateFileName[14];
} WIN32_FIND_DATAA, *LPWIN32_FIND_DATAA;
// The fields take 4 + 24 + 16 + 260 + 14 = 318 bytes, and 4-byte alignment rounds that up to 320.
static_assert(sizeof(WIN32_FIND_DATAA) == 320, "x64 WIN32_FIND_DATAA");

#define FILE_ATTRIBUTE_READONLY 0x00000001
#define FILE_ATTRIBUTE_HIDDEN 0x00000002
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010
#define FILE_ATTRIBUTE_NORMAL 0x00000080
// Has every bit set, so test for it before masking: a missing path would otherwise look like a
// directory.
#define INVALID_FILE_ATTRIBUTES ((DWORD)-1)

WIN32_API HANDLE FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA data);
// A false result with ERROR_NO_MORE_FILES is the normal end of a listing; another error means that
// it broke off.
WIN32_API BOOL FindNextFileA(HANDLE find, LPWIN32_FIND_DATAA data);
// Search handles are closed with this and not with CloseHandle.
WIN32_API BOOL FindClose(HANDLE find);
WIN32_API DWORD GetFileAttributesA(LPCSTR path);
WIN32_API BOOL CreateDirectoryA(LPCSTR path, void* security);
WIN32_API BOOL CreateDirectoryW(LPCWSTR path, void* security);
WIN32_API BOOL PathFileExistsA(LPCSTR path);

// ---------------------------------------------------------------- shell folders
#define CSIDL_DESKTOP 0x0000
#define CSIDL_PERSONAL 0x0005
#define CSIDL_LOCAL_APPDATA 0x001c
#define CSIDL_COMMON_APPDATA 0x0023
#define CSIDL_PROFILE 0x0028
#define CSIDL_FLAG_DONT_VERIFY 0x4000
#define CSIDL_FLAG_CREATE 0x8000
// Separates flags from the folder number: 0x801C splits into the flag CSIDL_FLAG_CREATE and the
// folder 0x1C, CSIDL_LOCAL_APPDATA.
#define CSIDL_FLAG_MASK 0xFF00
#define SHGFP_TYPE_CURRENT 0
#define SHGFP_TYPE_DEFAULT 1

// Takes no buffer size, so path must have room for MAX_PATH characters.
WIN32_API HRESULT SHGetFolderPathW(HWND owner, int csidl, HANDLE token, DWORD flags, LPWSTR path);

// ---------------------------------------------------------------- modules and resources
#define IS_INTRESOURCE(r) ((((ULONG_PTR)(r)) >> 16) == 0)
// Stores a 16-bit number in a pointer: 101 becomes the address 0x65, which must not be read as
// text. IS_INTRESOURCE recognises such values by their empty upper bits.
#define MAKEINTRESOURCEA(i) ((LPSTR)((ULONG_PTR)((WORD)(i))))
#define DLL_PROCESS_DETACH 0
#define DLL_PROCESS_ATTACH 1

// The name may be a number made as by MAKEINTRESOURCEA, so check it with IS_INTRESOURCE before
// treating it as a string. Returning FALSE ends the enumeration.
typedef BOOL(CALLBACK* ENUMRESNAMEPROCA)(HMODULE module, LPCSTR type, LPSTR name, LONG_PTR param);

WIN32_API HMODULE GetModuleHandleA(LPCSTR moduleName);
// A result equal to size means that the path may have been cut off.
WIN32_API DWORD GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size);
WIN32_API BOOL EnumResourceNamesA(HMODULE module, LPCSTR type, ENUMRESNAMEPROCA proc, LONG_PTR param);
// First of four steps: find the resource, load it, lock it for a pointer, and ask SizeofResource
// for its length. The data belongs to the module and must not be freed or used after the module is
// unloaded.
WIN32_API HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type);
WIN32_API HGLOBAL LoadResource(HMODULE module, HRSRC resource);
WIN32_API LPVOID LockResource(HGLOBAL data);
WIN32_API DWORD SizeofResource(HMODULE module, HRSRC resource);

// ---------------------------------------------------------------- text conversion
#define CP_ACP 0
#define CP_UTF8 65001
// Makes invalid input fail the conversion instead of being replaced silently.
#define MB_ERR_INVALID_CHARS 0x00000008
#define WC_ERR_INVALID_CHARS 0x00000080

WIN32_API UINT GetACP(void);
// With outLength 0 the call returns the needed size in characters, so the usual pattern is two
// calls. A textLength of -1 reads up to the terminator and counts it in the result.
WIN32_API int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR text, int textLength,
                                  LPWSTR out, int outLength);
// Here outLength counts bytes. For CP_UTF8 the last two arguments have to be null in Win32.
WIN32_API int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR text, int textLength,
                                  LPSTR out, int outLength, LPCSTR defaultChar, LPBOOL usedDefaultChar);

// ---------------------------------------------------------------- messages and timers
typedef struct tagPOINT {
  LONG x;
  LONG y;
} POINT, *LPPOINT;

typedef struct tagMSG {
  // Null for a message posted to a thread and not to a window.
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
  DWORD lPrivate;
} MSG, *LPMSG;
// The handle takes 8 bytes, the message 4 and padding 4, the two parameters 16, then time 4, point
// 8 and lPrivate 4, which makes 48.
static_assert(sizeof(MSG) == 48, "x64 MSG");

// Called while the thread dispatches messages, so a thread that stops pumping its queue gets no
// timer calls.
typedef void(CALLBACK* TIMERPROC)(HWND window, UINT message, UINT_PTR id, DWORD time);

#define WM_NULL 0x0000
#define WM_QUIT 0x0012
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_TIMER 0x0113
// Start of the numbers a window class may define for itself. They have meaning only for that
// class, while names from RegisterWindowMessageA get numbers from 0xC000 that the whole process
// shares.
#define WM_USER 0x0400
#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001
#define PM_NOYIELD 0x0002
#define USER_TIMER_MINIMUM 0x0000000A
#define USER_TIMER_MAXIMUM 0x7FFFFFFF

// Without a window the id argument is ignored and the returned id must be kept for KillTimer. With
// a window, reusing an id replaces that timer.
WIN32_API UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC proc);
WIN32_API BOOL KillTimer(HWND window, UINT_PTR id);
// Returns at once whether or not a message is there. A filter of 0 to 0 lets every message
// through.
WIN32_API BOOL PeekMessageA(LPMSG msg, HWND window, UINT filterMin, UINT filterMax, UINT remove);
// Blocks until a message arrives and returns 0 for WM_QUIT. In Win32 it can return -1 on error,
// which a plain truth test would take for a message.
WIN32_API BOOL GetMessageA(LPMSG msg, HWND window, UINT filterMin, UINT filterMax);
// Turns key presses into WM_CHAR messages, so it belongs before the dispatch in the loop.
WIN32_API BOOL TranslateMessage(const MSG* msg);
WIN32_API LRESULT DispatchMessageA(const MSG* msg);
// Such a message has no window, so dispatching it reaches no procedure; the loop itself must look
// for it.
WIN32_API BOOL PostThreadMessageA(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam);
WIN32_API void PostQuitMessage(int exitCode);
WIN32_API DWORD GetMessageTime(void);

// ---------------------------------------------------------------- GDI: device contexts, bitmaps, fonts
DECLARE_HANDLE(HDC);
DECLARE_HANDLE(HFONT);
DECLARE_HANDLE(HBITMAP);
typedef void* HGDIOBJ;
typedef void* PVOID;
// Red sits in the lowest byte and blue in the third, the reverse of the usual RRGGBB notation.
typedef DWORD COLORREF;

// Compare it with a DWORD result such as that of GetFontData. Where long has 64 bits this constant
// is positive and does not equal a signed -1.
#define GDI_ERROR (0xFFFFFFFFL)
#define HGDI_ERROR ((HGDIOBJ)(LONG_PTR)-1)
// Includes the terminator, which leaves 31 characters for a face name.
#define LF_FACESIZE 32
#define FW_DONTCARE 0
#define FW_NORMAL 400
#define FW_BOLD 700
#define DEFAULT_CHARSET 1
#define OUT_DEFAULT_PRECIS 0
#define OUT_TT_PRECIS 4
#define CLIP_DEFAULT_PRECIS 0
#define DEFAULT_QUALITY 0
#define TRUETYPE_FONTTYPE 0x004

typedef struct tagLOGFONTA {
  // A negative value asks for a character height and a positive one for a cell height, which
  // includes internal leading, so -16 and 16 give different sizes.
  LONG lfHeight;
  LONG lfWidth;
  LONG lfEscapement;
  LONG lfOrientation;
  LONG lfWeight;
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  BYTE lfPitchAndFamily;
  CHAR lfFaceName[LF_FACESIZE];
} LOGFONTA, *LPLOGFONTA;
// Five LONG fields take 20 bytes, eight BYTE fields 8 and the name 32, together 60.
static_assert(sizeof(LOGFONTA) == 60, "x64 LOGFONTA");

typedef struct tagTEXTMETRICA {
  LONG tmHeight;
  LONG tmAscent;
  LONG tmDescent;
  LONG tmInternalLeading;
  LONG tmExternalLeading;
  LONG tmAveCharWidth;
  LONG tmMaxCharWidth;
  LONG tmWeight;
  LONG tmOverhang;
  LONG tmDigitizedAspectX;
  LONG tmDigitizedAspectY;
  BYTE tmFirstChar;
  BYTE tmLastChar;
  BYTE tmDefaultChar;
  BYTE tmBreakChar;
  BYTE tmItalic;
  BYTE tmUnderlined;
  BYTE tmStruckOut;
  BYTE tmPitchAndFamily;
  BYTE tmCharSet;
} TEXTMETRICA;
// Eleven LONG fields and nine BYTE fields make 53 bytes, rounded up to 56 by 4-byte alignment.
static_assert(sizeof(TEXTMETRICA) == 56, "x64 TEXTMETRICA");

typedef int(CALLBACK* FONTENUMPROCA)(const LOGFONTA* font, const TEXTMETRICA* metric, DWORD type, LPARAM param);

// Device contexts: the screen (GetDC of no window) and memory contexts holding a bitmap.
WIN32_API HDC GetDC(HWND window);
// Pairs with GetDC, while a context from CreateCompatibleDC is released with DeleteDC.
WIN32_API int ReleaseDC(HWND window, HDC dc);
WIN32_API HDC CreateCompatibleDC(HDC dc);
WIN32_API BOOL DeleteDC(HDC dc);
// Returns the object selected before. Select that one back before deleting the new object or the
// context, so that nothing still in use is deleted.
WIN32_API HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
WIN32_API BOOL DeleteObject(HGDIOBJ object);
WIN32_API int GetObjectA(HANDLE object, int size, LPVOID out);

// Fonts installed from memory are private to the process and found by their family name.
WIN32_API HANDLE AddFontMemResourceEx(PVOID font, DWORD size, PVOID reserved, DWORD* count);
WIN32_API BOOL RemoveFontMemResourceEx(HANDLE handle);
WIN32_API HFONT CreateFontIndirectA(const LOGFONTA* font);
WIN32_API int GetTextFaceA(HDC dc, int size, LPSTR name);
// With a null buffer and size 0 it returns the number of bytes needed, and GDI_ERROR on failure.
WIN32_API DWORD GetFontData(HDC dc, DWORD table, DWORD offset, PVOID buffer, DWORD size);
WIN32_API int EnumFontFamiliesExA(HDC dc, LPLOGFONTA font, FONTENUMPROCA proc, LPARAM param, DWORD flags);

// ---------------------------------------------------------------- windows, classes, messages
#define ERROR_CANNOT_FIND_WND_CLASS 1407L
#define ERROR_CLASS_ALREADY_EXISTS 1410L
#define ERROR_CLASS_DOES_NOT_EXIST 1411L
#define ERROR_CLASS_HAS_WINDOWS 1412L
#define ERROR_TLW_WITH_WSCHILD 1406L
#define ERROR_CLIPBOARD_NOT_OPEN 1418L
#define ERROR_OLD_WIN_VERSION 1150L
#define ERROR_RESOURCE_NAME_NOT_FOUND_CURSOR ERROR_RESOURCE_NAME_NOT_FOUND

DECLARE_HANDLE(HMENU);
DECLARE_HANDLE(HRGN);
DECLARE_HANDLE(HICON);
DECLARE_HANDLE(HBRUSH);
DECLARE_HANDLE(HDROP);
DECLARE_HANDLE(HTOUCHINPUT);
DECLARE_HANDLE(HKL);
typedef HICON HCURSOR;
typedef LONG_PTR INT_PTR_RESULT;

// Runs on the thread that created the window. The meaning of its result depends on the message: 0
// refuses WM_NCCREATE but accepts WM_CREATE.
typedef LRESULT(CALLBACK* WNDPROC)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The right and bottom edges lie just outside the area, so width is right minus left: 10,20,110,70
// covers 100 by 50 pixels.
typedef struct tagRECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
} RECT, *LPRECT;
typedef const RECT* LPCRECT;
static_assert(sizeof(RECT) == 16, "x64 RECT");

// RegisterClassA needs lpfnWndProc and lpszClassName and also uses style and hInstance; it does
// not read the other fields.
typedef struct tagWNDCLASSA {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCSTR lpszMenuName;
  LPCSTR lpszClassName;
} WNDCLASSA;

// Arrives in the lParam of WM_NCCREATE and WM_CREATE. Height stands before width and y before x,
// so a positional initialiser must follow that order.
typedef struct tagCREATESTRUCTA {
  // The last argument of CreateWindowExA or CreateWindowExW, commonly an object address that the
  // procedure stores under GWLP_USERDATA.
  LPVOID lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  int cy;
  int cx;
  int y;
  int x;
  LONG style;
  LPCSTR lpszName;
  LPCSTR lpszClass;
  DWORD dwExStyle;
} CREATESTRUCTA;

// The lParam of WM_WINDOWPOSCHANGING and WM_WINDOWPOSCHANGED. Changes to position and size during
// the first are applied by SetWindowPos; by the second they are already in place.
typedef struct tagWINDOWPOS {
  HWND hwnd;
  HWND hwndInsertAfter;
  int x;
  int y;
  int cx;
  int cy;
  UINT flags;
} WINDOWPOS;

// Filled by BeginPaint; the same structure has to be handed to EndPaint.
typedef struct tagPAINTSTRUCT {
  HDC hdc;
  BOOL fErase;
  RECT rcPaint;
  BOOL fRestore;
  BOOL fIncUpdate;
  BYTE rgbReserved[32];
} PAINTSTRUCT, *LPPAINTSTRUCT;

typedef struct tagTRACKMOUSEEVENT {
  // Set by the caller to the size of the structure before the call.
  DWORD cbSize;
  DWORD dwFlags;
  HWND hwndTrack;
  DWORD dwHoverTime;
} TRACKMOUSEEVENT, *LPTRACKMOUSEEVENT;
static_assert(sizeof(TRACKMOUSEEVENT) == 24, "x64 TRACKMOUSEEVENT");

typedef struct tagTOUCHINPUT {
  // In hundredths of a pixel and in screen coordinates: 12345 means 123.45 pixels.
  LONG x;
  LONG y;
  HANDLE hSource;
  DWORD dwID;
  DWORD dwFlags;
  DWORD dwMask;
  DWORD dwTime;
  ULONG_PTR dwExtraInfo;
  DWORD cxContact;
  DWORD cyContact;
} TOUCHINPUT, *PTOUCHINPUT;
// This size is also an argument of GetTouchInputInfo, so caller and library must agree on it.
static_assert(sizeof(TOUCHINPUT) == 48, "x64 TOUCHINPUT");

typedef struct _RGNDATAHEADER {
  DWORD dwSize;
  DWORD iType;
  DWORD nCount;
  DWORD nRgnSize;
  RECT rcBound;
} RGNDATAHEADER;
typedef struct _RGNDATA {
  RGNDATAHEADER rdh;
  // Marks where the rectangles start; the real length is larger. Three rectangles need 32 + 3 * 16
  // = 80 bytes, so allocate the size GetRegionData reports and not sizeof(RGNDATA).
  char Buffer[1];
} RGNDATA, *LPRGNDATA;
static_assert(sizeof(RGNDATAHEADER) == 32, "x64 RGNDATAHEADER");

typedef struct _OSVERSIONINFOEXW {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  // Takes 512 bytes with 4-byte characters, so the size of this structure differs from the one on
  // Windows. Use sizeof for dwOSVersionInfoSize.
  WCHAR szCSDVersion[128];
  WORD wServicePackMajor;
  WORD wServicePackMinor;
  WORD wSuiteMask;
  BYTE wProductType;
  BYTE wReserved;
} OSVERSIONINFOEXW;

typedef struct tagINITCOMMONCONTROLSEX {
  DWORD dwSize;
  DWORD dwICC;
} INITCOMMONCONTROLSEX;
static_assert(sizeof(INITCOMMONCONTROLSEX) == 8, "x64 INITCOMMONCONTROLSEX");

typedef struct tagTOOLINFOA {
  UINT cbSize;
  UINT uFlags;
  HWND hwnd;
  // A number chosen by the caller, or a window handle when uFlags contains TTF_IDISHWND.
  UINT_PTR uId;
  RECT rect;
  HINSTANCE hinst;
  LPSTR lpszText;
  LPARAM lParam;
} TTTOOLINFOA, TOOLINFOA;
static_assert(sizeof(TTTOOLINFOA) == 64, "x64 TTTOOLINFOA");

// Return TRUE to go on and FALSE to stop, which also makes EnumWindows or EnumChildWindows return
// FALSE.
typedef BOOL(CALLBACK* WNDENUMPROC)(HWND window, LPARAM param);
typedef void* FARPROC_RAW;
// A placeholder signature: cast the pointer to the function's real type before calling it.
typedef LONG_PTR(WINAPI* FARPROC)();

// Styles.
#define WS_OVERLAPPED 0x00000000L
#define WS_POPUP 0x80000000L
// Decides how the parent argument is used at creation: with this bit it becomes the parent,
// without it the owner. A child without a parent is refused.
#define WS_CHILD 0x40000000L
#define WS_VISIBLE 0x10000000L
#define WS_CLIPSIBLINGS 0x04000000L
#define WS_CLIPCHILDREN 0x02000000L
#define WS_EX_MDICHILD 0x00000040L
#define WS_EX_ACCEPTFILES 0x00000010L
#define WS_EX_TOPMOST 0x00000008L
#define CS_DBLCLKS 0x0008
#define CS_OWNDC 0x0020
// The smallest int, which keeps it apart from any ordinary coordinate or size.
#define CW_USEDEFAULT ((int)0x80000000)
#define ES_LEFT 0x0000L
#define ES_CENTER 0x0001L
#define ES_RIGHT 0x0002L
#define ES_MULTILINE 0x0004L
#define ES_AUTOHSCROLL 0x0080L
#define TTS_ALWAYSTIP 0x01
#define TTS_NOPREFIX 0x02

// Window calls.
#define GWLP_WNDPROC (-4)
// One pointer-sized value per window for the program's own use. SetWindowLongPtrA and its
// counterpart accept this and the three neighbouring indexes and reject others.
#define GWLP_USERDATA (-21)
#define GWL_STYLE (-16)
#define GWL_EXSTYLE (-20)
#define GA_PARENT 1
#define GA_ROOT 2
#define GA_ROOTOWNER 3
// The SWP_NO flags switch parts off: with this one set, the width and height arguments are
// ignored.
#define SWP_NOSIZE 0x0001
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004
#define SWP_NOACTIVATE 0x0010
#define HWND_TOP ((HWND)0)
// A marker and not a window. SetWindowPos compares against it and then sets WS_EX_TOPMOST.
#define HWND_TOPMOST ((HWND)(LONG_PTR)-1)
#define SW_SHOWNORMAL 1
#define DLGC_WANTALLKEYS 0x0004
#define HTCLIENT 1

// Messages.
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_SETTEXT 0x000C
// The buffer size travels in wParam and the buffer address in lParam.
#define WM_GETTEXT 0x000D
#define WM_GETTEXTLENGTH 0x000E
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_ERASEBKGND 0x0014
#define WM_SETCURSOR 0x0020
#define WM_SETFONT 0x0030
#define WM_WINDOWPOSCHANGING 0x0046
#define WM_WINDOWPOSCHANGED 0x0047
#define WM_CONTEXTMENU 0x007B
#define WM_NCCREATE 0x0081
// Last message of a window's life here, sent after WM_DESTROY, and so the place to free data tied
// to the window.
#define WM_NCDESTROY 0x0082
#define WM_NCCALCSIZE 0x0083
#define WM_NCHITTEST 0x0084
#define WM_GETDLGCODE 0x0087
#define WM_COMMAND 0x0111
#define WM_INITDIALOG 0x0110
#define WM_CTLCOLOREDIT 0x0133
// Equal to WM_MOUSEMOVE by intent: together with WM_MOUSELAST it bounds the range 0x0200 to 0x020A
// for message filters.
#define WM_MOUSEFIRST 0x0200
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
// Sent in place of the second button-down, and only to windows whose class has CS_DBLCLKS.
#define WM_LBUTTONDBLCLK 0x0203
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_RBUTTONDBLCLK 0x0206
#define WM_MBUTTONDOWN 0x0207
#define WM_MBUTTONUP 0x0208
#define WM_MBUTTONDBLCLK 0x0209
// Its lParam holds screen coordinates, while the other mouse messages in this range use client
// coordinates.
#define WM_MOUSEWHEEL 0x020A
#define WM_MOUSELAST 0x020A
#define WM_CAPTURECHANGED 0x0215
#define WM_DROPFILES 0x0233
#define WM_TOUCH 0x0240
#define WM_MOUSEHOVER 0x02A1
#define WM_MOUSELEAVE 0x02A3
#define EM_SETSEL 0x00B1
#define EM_SETRECT 0x00B3
#define EM_LIMITTEXT 0x00C5
#define EN_CHANGE 0x0300

// Mouse and touch.
#define MK_LBUTTON 0x0001
#define MK_RBUTTON 0x0002
#define MK_SHIFT 0x0004
#define MK_CONTROL 0x0008
#define MK_MBUTTON 0x0010
// One notch of a wheel. Fine-grained devices send parts of it, so add them up: three messages of
// 40 make one step.
#define WHEEL_DELTA 120
#define TME_HOVER 0x00000001
// Each request yields one WM_MOUSELEAVE and then ends, so tracking must be asked for again when
// the mouse returns.
#define TME_LEAVE 0x00000002
#define TME_CANCEL 0x80000000
#define HOVER_DEFAULT 0xFFFFFFFF
#define TOUCHEVENTF_MOVE 0x0001
#define TOUCHEVENTF_DOWN 0x0002
#define TOUCHEVENTF_UP 0x0004
#define TOUCHINPUTMASKF_CONTACTAREA 0x0004
#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_DIGITIZER 94

// Keys.
#define VK_LBUTTON 0x01
#define VK_RBUTTON 0x02
#define VK_MBUTTON 0x04
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_CLEAR 0x0C
#define VK_RETURN 0x0D
// Stands for either shift key; VK_LSHIFT and VK_RSHIFT tell the sides apart.
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_PAUSE 0x13
#define VK_CAPITAL 0x14
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_SELECT 0x29
#define VK_PRINT 0x2A
#define VK_SNAPSHOT 0x2C
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
#define VK_HELP 0x2F
// The digit keys are consecutive, so VK_NUMPAD0 + 5 is 0x65 for the 5. The function keys work the
// same way: VK_F1 + 4 is VK_F5.
#define VK_NUMPAD0 0x60
#define VK_NUMPAD9 0x69
#define VK_MULTIPLY 0x6A
#define VK_ADD 0x6B
#define VK_SEPARATOR 0x6C
#define VK_SUBTRACT 0x6D
#define VK_DECIMAL 0x6E
#define VK_DIVIDE 0x6F
#define VK_F1 0x70
#define VK_F2 0x71
#define VK_F3 0x72
#define VK_F4 0x73
#define VK_F5 0x74
#define VK_F6 0x75
#define VK_F7 0x76
#define VK_F8 0x77
#define VK_F9 0x78
#define VK_F10 0x79
#define VK_F11 0x7A
#define VK_F12 0x7B
#define VK_NUMLOCK 0x90
#define VK_SCROLL 0x91
#define VK_LSHIFT 0xA0
#define VK_RSHIFT 0xA1
#define VK_LCONTROL 0xA2
#define VK_RCONTROL 0xA3
#define VK_LMENU 0xA4
#define VK_RMENU 0xA5

// Cursors.
#define MAKEINTRESOURCE_CURSOR(i) ((LPCSTR)((ULONG_PTR)((WORD)(i))))
// System cursors are numbers disguised as names and are loaded with a null module.
#define IDC_ARROW MAKEINTRESOURCE_CURSOR(32512)
#define IDC_IBEAM MAKEINTRESOURCE_CURSOR(32513)
#define IDC_WAIT MAKEINTRESOURCE_CURSOR(32514)
#define IDC_CROSS MAKEINTRESOURCE_CURSOR(32515)
#define IDC_UPARROW MAKEINTRESOURCE_CURSOR(32516)
#define IDC_SIZENWSE MAKEINTRESOURCE_CURSOR(32642)
#define IDC_SIZENESW MAKEINTRESOURCE_CURSOR(32643)
#define IDC_SIZEWE MAKEINTRESOURCE_CURSOR(32644)
#define IDC_SIZENS MAKEINTRESOURCE_CURSOR(32645)
#define IDC_SIZEALL MAKEINTRESOURCE_CURSOR(32646)
#define IDC_NO MAKEINTRESOURCE_CURSOR(32648)
#define IDC_HAND MAKEINTRESOURCE_CURSOR(32649)
#define IDC_APPSTARTING MAKEINTRESOURCE_CURSOR(32650)
#define IDC_HELP MAKEINTRESOURCE_CURSOR(32651)

// Boxes, menus, shell, common controls.
#define MB_OK 0x00000000L
#define MB_OKCANCEL 0x00000001L
#define MB_YESNOCANCEL 0x00000003L
#define MB_YESNO 0x00000004L
#define MB_TASKMODAL 0x00002000L
#define IDOK 1
#define IDCANCEL 2
#define IDYES 6
#define IDNO 7
#define MF_STRING 0x00000000L
#define MF_GRAYED 0x00000001L
#define MF_DISABLED 0x00000002L
#define MF_CHECKED 0x00000008L
#define MF_POPUP 0x00000010L
#define MF_MENUBARBREAK 0x00000020L
#define MF_SEPARATOR 0x00000800L
#define TPM_LEFTBUTTON 0x0000L
#define ICC_TAB_CLASSES 0x00000008
#define TTF_IDISHWND 0x0001
#define TTF_SUBCLASS 0x0010
// Counted from WM_USER, which makes it 0x0404, a number with this meaning only when sent to a
// tooltip window.
#define TTM_ADDTOOLA (WM_USER + 4)
#define TTM_UPDATETIPTEXTA (WM_USER + 12)
#define TTM_SETMAXTIPWIDTH (WM_USER + 24)
#define TOOLTIPS_CLASSA "tooltips_class32"
#define SE_ERR_NOASSOC 31
#define INTERNET_CONNECTION_LAN 0x02
#define INTERNET_CONNECTION_OFFLINE 0x20

// GDI.
#define SRCCOPY 0x00CC0020
#define DC_BRUSH 18
#define TRANSPARENT 1
#define OPAQUE 2
#define ERROR_REGION 0
#define NULLREGION 1
#define SIMPLEREGION 2
#define COMPLEXREGION 3
#define RDH_RECTANGLES 1
// RGB(0x12, 0x34, 0x56) gives 0x00563412. The BYTE casts cut each part to 8 bits, so 256 becomes
// 0.
#define RGB(r, g, b) ((COLORREF)(((BYTE)(r) | ((WORD)((BYTE)(g)) << 8)) | (((DWORD)(BYTE)(b)) << 16)))
#define GetRValue(c) ((BYTE)(c))
#define GetGValue(c) ((BYTE)(((WORD)(c)) >> 8))
#define GetBValue(c) ((BYTE)((c) >> 16))

// Version checks.
#define VER_MINORVERSION 0x0000001
#define VER_MAJORVERSION 0x0000002
#define VER_SERVICEPACKMINOR 0x0000010
#define VER_SERVICEPACKMAJOR 0x0000020
#define VER_GREATER_EQUAL 3

// Macros.
#define LOWORD(l) ((WORD)(((DWORD_PTR)(l)) & 0xffff))
#define HIWORD(l) ((WORD)((((DWORD_PTR)(l)) >> 16) & 0xffff))
// Each half is cut to 16 bits before joining, so a negative low value cannot spill into the high
// word.
#define MAKELONG(a, b) ((LONG)(((WORD)(((DWORD_PTR)(a)) & 0xffff)) | ((DWORD)((WORD)(((DWORD_PTR)(b)) & 0xffff))) << 16))
// The DWORD cast keeps the upper 32 bits zero: 10 and -5 pack to 0xFFFB000A.
#define MAKELPARAM(l, h) ((LPARAM)(DWORD)MAKELONG(l, h))
#define MAKEWPARAM(l, h) ((WPARAM)(DWORD)MAKELONG(l, h))
// The cast to short restores the sign, which matters on screens left of or above the main one:
// 0xFFFB reads as -5, where LOWORD alone would give 65531.
#define GET_X_LPARAM(lp) ((int)(short)LOWORD(lp))
#define GET_Y_LPARAM(lp) ((int)(short)HIWORD(lp))
// Signed as well: a high word of 0xFF88 is -120, one notch towards the user.
#define GET_WHEEL_DELTA_WPARAM(wParam) ((short)HIWORD(wParam))
#define GET_KEYSTATE_WPARAM(wParam) (LOWORD(wParam))

// Window classes and windows.
WIN32_API ATOM RegisterClassA(const WNDCLASSA* windowClass);
WIN32_API BOOL UnregisterClassA(LPCSTR className, HINSTANCE module);
WIN32_API HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR title, DWORD style, int x, int y,
                               int width, int height, HWND parent, HMENU menu, HINSTANCE module, LPVOID param);
WIN32_API HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR title, DWORD style, int x, int y,
                               int width, int height, HWND parent, HMENU menu, HINSTANCE module, LPVOID param);
WIN32_API BOOL DestroyWindow(HWND window);
WIN32_API BOOL IsWindow(HWND window);
WIN32_API LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
WIN32_API LRESULT CallWindowProcA(WNDPROC proc, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
WIN32_API LONG_PTR SetWindowLongPtrA(HWND window, int index, LONG_PTR value);
WIN32_API LONG_PTR GetWindowLongPtrA(HWND window, int index);
WIN32_API HWND GetParent(HWND window);
WIN32_API HWND GetAncestor(HWND window, UINT flags);
WIN32_API BOOL SetWindowTextA(HWND window, LPCSTR text);
WIN32_API int GetWindowTextA(HWND window, LPSTR text, int size);
WIN32_API int GetClassNameA(HWND window, LPSTR name, int size);
WIN32_API BOOL EnumWindows(WNDENUMPROC proc, LPARAM param);
WIN32_API BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM param);
WIN32_API DWORD GetWindowThreadProcessId(HWND window, LPDWORD processId);
WIN32_API BOOL GetWindowRect(HWND window, LPRECT rect);
WIN32_API BOOL GetClientRect(HWND window, LPRECT rect);
WIN32_API BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags);
WIN32_API BOOL ScreenToClient(HWND window, LPPOINT point);
WIN32_API BOOL ClientToScreen(HWND window, LPPOINT point);

// Messages.
WIN32_API LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
WIN32_API LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Returns before the message is handled, so lParam must not point to data that ends with the
// caller's scope.
WIN32_API BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
WIN32_API LPARAM GetMessageExtraInfo(void);
WIN32_API UINT RegisterWindowMessageA(LPCSTR name);

// Painting and regions.
WIN32_API BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);
WIN32_API BOOL ValidateRect(HWND window, const RECT* rect);
// Has WM_PAINT handled before it returns if part of the window is invalid, instead of waiting for
// the message loop.
WIN32_API BOOL UpdateWindow(HWND window);
WIN32_API HDC BeginPaint(HWND window, LPPAINTSTRUCT paint);
WIN32_API BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);
WIN32_API HRGN CreateRectRgn(int left, int top, int right, int bottom);
// Call it before BeginPaint, which empties the update region.
WIN32_API int GetUpdateRgn(HWND window, HRGN region, BOOL erase);
// With a null buffer it returns the number of bytes to allocate.
WIN32_API DWORD GetRegionData(HRGN region, DWORD size, LPRGNDATA data);
WIN32_API int GetRgnBox(HRGN region, LPRECT rect);
WIN32_API BOOL BitBlt(HDC destination, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                      DWORD rop);
WIN32_API HGDIOBJ GetStockObject(int object);
WIN32_API COLORREF SetDCBrushColor(HDC dc, COLORREF color);
WIN32_API COLORREF SetBkColor(HDC dc, COLORREF color);
WIN32_API COLORREF SetTextColor(HDC dc, COLORREF color);
WIN32_API int SetBkMode(HDC dc, int mode);

// Focus, capture, cursor, keyboard.
WIN32_API HWND SetFocus(HWND window);
WIN32_API HWND GetFocus(void);
WIN32_API HWND SetCapture(HWND window);
WIN32_API BOOL ReleaseCapture(void);
WIN32_API HWND GetCapture(void);
WIN32_API BOOL TrackMouseEvent(LPTRACKMOUSEEVENT track);
WIN32_API BOOL GetCursorPos(LPPOINT point);
WIN32_API BOOL SetCursorPos(int x, int y);
WIN32_API int ShowCursor(BOOL show);
WIN32_API HCURSOR SetCursor(HCURSOR cursor);
WIN32_API HCURSOR GetCursor(void);
WIN32_API HCURSOR LoadCursorA(HINSTANCE module, LPCSTR name);
// The top bit means that the key is down, so a negative result is a pressed key; the lowest bit is
// the toggle state of keys such as caps lock.
WIN32_API short GetKeyState(int key);
WIN32_API short GetAsyncKeyState(int key);
WIN32_API BOOL GetKeyboardState(BYTE* state);
WIN32_API int ToAscii(UINT key, UINT scanCode, const BYTE* keyState, WORD* out, UINT flags);
WIN32_API HKL GetKeyboardLayout(DWORD threadId);
// The low byte is the key and the high byte the shift state needed; -1 means that no key produces
// the character.
WIN32_API short VkKeyScanExA(CHAR ch, HKL layout);
WIN32_API UINT GetDoubleClickTime(void);
WIN32_API int GetSystemMetrics(int index);

// Touch and dropped files.
WIN32_API BOOL RegisterTouchWindow(HWND window, ULONG flags);
WIN32_API BOOL GetTouchInputInfo(HTOUCHINPUT input, UINT count, PTOUCHINPUT inputs, int size);
WIN32_API BOOL CloseTouchInputHandle(HTOUCHINPUT input);
WIN32_API void DragAcceptFiles(HWND window, BOOL accept);
// An index of 0xFFFFFFFF returns the number of files. With a null buffer the result is the length
// without the terminator, so allocate one more.
WIN32_API UINT DragQueryFileA(HDROP drop, UINT index, LPSTR file, UINT size);
WIN32_API BOOL DragQueryPoint(HDROP drop, LPPOINT point);
// Frees the drop data, so it comes after the last query.
WIN32_API void DragFinish(HDROP drop);

// Clipboard and global memory.
#define CF_UNICODETEXT 13
#define GMEM_MOVEABLE 0x0002
WIN32_API BOOL OpenClipboard(HWND owner);
WIN32_API BOOL CloseClipboard(void);
WIN32_API BOOL EmptyClipboard(void);
WIN32_API BOOL IsClipboardFormatAvailable(UINT format);
// The handle remains the clipboard's: copy the data while the clipboard is open and do not free
// it.
WIN32_API HANDLE GetClipboardData(UINT format);
// After success the memory belongs to the clipboard and must not be freed by the caller; after a
// failure it is still the caller's. The clipboard has to be open.
WIN32_API HANDLE SetClipboardData(UINT format, HANDLE data);
WIN32_API HGLOBAL GlobalAlloc(UINT flags, SIZE_T size);
// Turns the handle into a usable address. Balance each successful lock with GlobalUnlock before
// handing the memory on.
WIN32_API LPVOID GlobalLock(HGLOBAL memory);
WIN32_API BOOL GlobalUnlock(HGLOBAL memory);
WIN32_API HGLOBAL GlobalFree(HGLOBAL memory);
WIN32_API SIZE_T GlobalSize(HGLOBAL memory);

// What needs a person: boxes, menus, shell, network state.
WIN32_API int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
WIN32_API HMENU CreatePopupMenu(void);
WIN32_API BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR id, LPCSTR text);
WIN32_API BOOL DestroyMenu(HMENU menu);
WIN32_API BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT* rect);
typedef struct HINSTANCE__* HINSTANCE_RESULT;
// The result is no real module handle: as a number, more than 32 means success, and values up to
// that are error codes such as SE_ERR_NOASSOC.
WIN32_API HINSTANCE ShellExecuteW(HWND owner, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR folder,
                                  int show);
WIN32_API BOOL InternetGetConnectedState(LPDWORD flags, DWORD reserved);
WIN32_API BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* init);
WIN32_API UINT GetSystemDirectoryW(LPWSTR buffer, UINT size);

// Common dialogs, the folder browser and OLE.
#define OFN_OVERWRITEPROMPT 0x00000002
#define OFN_PATHMUSTEXIST 0x00000800
#define OFN_FILEMUSTEXIST 0x00001000
#define CDERR_STRUCTSIZE 0x0001
#define CDERR_DIALOGFAILURE 0xFFFF
#define FNERR_BUFFERTOOSMALL 0x3003
#define FNERR_INVALIDFILENAME 0x3002
#define CC_RGBINIT 0x00000001
#define CC_FULLOPEN 0x00000002
#define CC_ENABLEHOOK 0x00000010
#define CC_SOLIDCOLOR 0x00000080
#define CC_ANYCOLOR 0x00000100
#define BIF_EDITBOX 0x00000010
#define BIF_NEWDIALOGSTYLE 0x00000040
#define RPC_E_CHANGED_MODE ((HRESULT)0x80010106L)

typedef UINT_PTR(CALLBACK* LPOFNHOOKPROC)(HWND, UINT, WPARAM, LPARAM);
typedef UINT_PTR(CALLBACK* LPCCHOOKPROC)(HWND, UINT, WPARAM, LPARAM);
typedef int(CALLBACK* BFFCALLBACK)(HWND, UINT, LPARAM, LPARAM);

typedef struct tagOFNW {
  DWORD lStructSize;
  HWND hwndOwner;
  HINSTANCE hInstance;
  // Pairs of label and pattern, each string ended by a null character and the whole list by one
  // more.
  LPCWSTR lpstrFilter;
  LPWSTR lpstrCustomFilter;
  DWORD nMaxCustFilter;
  DWORD nFilterIndex;
  // Both input and output: it holds the suggested name on entry, so at least its first character
  // must be set, and the chosen path afterwards.
  LPWSTR lpstrFile;
  // Counted in characters and not in bytes.
  DWORD nMaxFile;
  LPWSTR lpstrFileTitle;
  DWORD nMaxFileTitle;
  LPCWSTR lpstrInitialDir;
  LPCWSTR lpstrTitle;
  DWORD Flags;
  WORD nFileOffset;
  WORD nFileExtension;
  LPCWSTR lpstrDefExt;
  LPARAM lCustData;
  LPOFNHOOKPROC lpfnHook;
  LPCWSTR lpTemplateName;
  void* pvReserved;
  DWORD dwReserved;
  DWORD FlagsEx;
} OPENFILENAMEW, *LPOPENFILENAMEW;
static_assert(sizeof(OPENFILENAMEW) == 152, "x64 OPENFILENAMEW");

typedef struct tagCHOOSECOLORA {
  DWORD lStructSize;
  HWND hwndOwner;
  HWND hInstance;
  COLORREF rgbResult;
  // Points to 16 colours supplied by the caller, which the dialog may change.
  COLORREF* lpCustColors;
  DWORD Flags;
  LPARAM lCustData;
  LPCCHOOKPROC lpfnHook;
  LPCSTR lpTemplateName;
} CHOOSECOLORA, *LPCHOOSECOLORA;
static_assert(sizeof(CHOOSECOLORA) == 72, "x64 CHOOSECOLORA");

// Left incomplete on purpose: callers only pass the pointer around and cannot depend on its
// contents.
typedef struct _ITEMIDLIST ITEMIDLIST;
typedef ITEMIDLIST* LPITEMIDLIST;
typedef const ITEMIDLIST* LPCITEMIDLIST;
typedef LPITEMIDLIST PIDLIST_ABSOLUTE;
typedef LPCITEMIDLIST PCIDLIST_ABSOLUTE;

typedef struct _browseinfoA {
  HWND hwndOwner;
  PCIDLIST_ABSOLUTE pidlRoot;
  LPSTR pszDisplayName;
  LPCSTR lpszTitle;
  UINT ulFlags;
  BFFCALLBACK lpfn;
  LPARAM lParam;
  int iImage;
} BROWSEINFOA, *LPBROWSEINFOA;

WIN32_API BOOL GetOpenFileNameW(LPOPENFILENAMEW dialog);
WIN32_API BOOL GetSaveFileNameW(LPOPENFILENAMEW dialog);
WIN32_API BOOL ChooseColorA(LPCHOOSECOLORA dialog);
// After a dialog returns false, 0 here means that the user cancelled and another value that the
// dialog failed.
WIN32_API DWORD CommDlgExtendedError(void);
// The returned list belongs to the caller: convert it with SHGetPathFromIDListA, then release it
// with CoTaskMemFree.
WIN32_API PIDLIST_ABSOLUTE SHBrowseForFolderA(LPBROWSEINFOA info);
WIN32_API BOOL SHGetPathFromIDListA(PCIDLIST_ABSOLUTE list, LPSTR path);
WIN32_API void CoTaskMemFree(LPVOID memory);
// S_FALSE, returned when OLE is already set up on the thread, also counts as success, and each
// success needs its own OleUninitialize. RPC_E_CHANGED_MODE is a failure and needs none.
WIN32_API HRESULT OleInitialize(LPVOID reserved);
WIN32_API void OleUninitialize(void);
// The run time's path splitter: drive (always empty here), folder through the last
// separator, name and extension; 0, EINVAL or ERANGE.
WIN32_API int _splitpath_s(const char* path, char* drive, size_t driveSize, char* dir, size_t dirSize,
                           char* name, size_t nameSize, char* ext, size_t extSize);

// Run-time lookups and system information.
WIN32_API HMODULE LoadLibraryA(LPCSTR name);
WIN32_API FARPROC GetProcAddress(HMODULE module, LPCSTR name);
// Addresses obtained from GetProcAddress must not be used once the last reference to the module is
// gone.
WIN32_API BOOL FreeLibrary(HMODULE module);
// Start with a mask of 0 and feed each result into the next call, once per field to compare;
// VerifyVersionInfoW takes the final mask.
WIN32_API ULONGLONG VerSetConditionMask(ULONGLONG mask, DWORD typeMask, BYTE condition);
WIN32_API BOOL VerifyVersionInfoW(OSVERSIONINFOEXW* info, DWORD typeMask, ULONGLONG conditionMask);
