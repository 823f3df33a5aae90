// Headless stand-in for the part of the Win32 API this project calls.
// Types keep their x64 Windows sizes; wchar_t is the wide type of the ...W functions
// (32-bit here). The functions live in one shared library shared by every module of
// the process, so a host and the plug-ins it loads see one window system.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cwchar>

#define WIN32_API extern "C" __attribute__((visibility("default")))
#define WINAPI
#define CALLBACK
#define APIENTRY

// ---------------------------------------------------------------- scalar types
typedef int32_t BOOL;
typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef uint32_t UINT;
typedef int32_t INT;
typedef int64_t LONGLONG;
typedef uint64_t ULONGLONG;
typedef int64_t LONG_PTR;
typedef uint64_t ULONG_PTR;
typedef int64_t INT_PTR;
typedef uint64_t UINT_PTR;
typedef ULONG_PTR DWORD_PTR;
typedef ULONG_PTR SIZE_T;
typedef UINT_PTR WPARAM;
typedef LONG_PTR LPARAM;
typedef LONG_PTR LRESULT;
typedef char CHAR;
typedef wchar_t WCHAR;
typedef CHAR* LPSTR;
typedef const CHAR* LPCSTR;
typedef WCHAR* LPWSTR;
typedef const WCHAR* LPCWSTR;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef DWORD* LPDWORD;
typedef BOOL* LPBOOL;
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
#define DECLARE_HANDLE(name) \
  struct name##__ {          \
    int unused;              \
  };                         \
  typedef struct name##__* name
DECLARE_HANDLE(HWND);
DECLARE_HANDLE(HINSTANCE);
DECLARE_HANDLE(HRSRC);
typedef HINSTANCE HMODULE;
typedef HANDLE HGLOBAL;

#define INVALID_HANDLE_VALUE ((HANDLE)(LONG_PTR)-1)
#define MAX_PATH 260

static_assert(sizeof(DWORD) == 4 && sizeof(LONG) == 4 && sizeof(UINT) == 4, "Windows widths");
static_assert(sizeof(WPARAM) == 8 && sizeof(LPARAM) == 8 && sizeof(HANDLE) == 8, "x64 widths");

// ---------------------------------------------------------------- errors
#define ERROR_SUCCESS 0L
#define ERROR_FILE_NOT_FOUND 2L
#define ERROR_PATH_NOT_FOUND 3L
#define ERROR_ACCESS_DENIED 5L
#define ERROR_INVALID_HANDLE 6L
#define ERROR_NOT_ENOUGH_MEMORY 8L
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
#define S_FALSE ((HRESULT)1L)
#define E_FAIL ((HRESULT)0x80004005L)
#define E_INVALIDARG ((HRESULT)0x80070057L)
#define SUCCEEDED(hr) (((HRESULT)(hr)) >= 0)
#define FAILED(hr) (((HRESULT)(hr)) < 0)
#define FACILITY_WIN32 7
static inline HRESULT HRESULT_FROM_WIN32(unsigned long error) {
  if ((HRESULT)error <= 0) return (HRESULT)error;
  return (HRESULT)((error & 0x0000FFFF) | (FACILITY_WIN32 << 16) | 0x80000000);
}

WIN32_API DWORD GetLastError(void);
WIN32_API void SetLastError(DWORD error);

// ---------------------------------------------------------------- synchronisation and threads
typedef struct _RTL_CRITICAL_SECTION {
  alignas(8) unsigned char Opaque[40];
} CRITICAL_SECTION, *LPCRITICAL_SECTION;
static_assert(sizeof(CRITICAL_SECTION) == 40, "x64 CRITICAL_SECTION");

WIN32_API void InitializeCriticalSection(LPCRITICAL_SECTION section);
WIN32_API void EnterCriticalSection(LPCRITICAL_SECTION section);
WIN32_API BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section);
WIN32_API void LeaveCriticalSection(LPCRITICAL_SECTION section);
WIN32_API void DeleteCriticalSection(LPCRITICAL_SECTION section);

typedef DWORD(WINAPI* LPTHREAD_START_ROUTINE)(LPVOID parameter);
WIN32_API HANDLE CreateThread(void* security, SIZE_T stackSize, LPTHREAD_START_ROUTINE start,
                              LPVOID parameter, DWORD flags, LPDWORD threadId);
WIN32_API HANDLE GetCurrentThread(void);
WIN32_API DWORD GetCurrentThreadId(void);
WIN32_API DWORD GetCurrentProcessId(void);
WIN32_API BOOL SetThreadPriority(HANDLE thread, int priority);
WIN32_API int GetThreadPriority(HANDLE thread);
#define CREATE_SUSPENDED 0x00000004
#define STACK_SIZE_PARAM_IS_A_RESERVATION 0x00010000
#define THREAD_PRIORITY_IDLE (-15)
#define THREAD_PRIORITY_LOWEST (-2)
#define THREAD_PRIORITY_BELOW_NORMAL (-1)
#define THREAD_PRIORITY_NORMAL 0
#define THREAD_PRIORITY_ABOVE_NORMAL 1
#define THREAD_PRIORITY_HIGHEST 2
#define THREAD_PRIORITY_TIME_CRITICAL 15
#define THREAD_PRIORITY_ERROR_RETURN 0x7FFFFFFF

WIN32_API HANDLE CreateEventA(void* security, BOOL manualReset, BOOL initialState, LPCSTR name);
WIN32_API BOOL SetEvent(HANDLE event);
WIN32_API BOOL ResetEvent(HANDLE event);
WIN32_API HANDLE CreateMutexA(void* security, BOOL initialOwner, LPCSTR name);
WIN32_API BOOL ReleaseMutex(HANDLE mutex);
WIN32_API DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
WIN32_API BOOL CloseHandle(HANDLE handle);
#define INFINITE 0xFFFFFFFF
#define WAIT_OBJECT_0 0x00000000L
#define WAIT_ABANDONED 0x00000080L
#define WAIT_TIMEOUT 0x00000102L
#define WAIT_FAILED ((DWORD)0xFFFFFFFF)

// ---------------------------------------------------------------- time
WIN32_API void Sleep(DWORD milliseconds);
WIN32_API DWORD GetTickCount(void);
WIN32_API ULONGLONG GetTickCount64(void);
typedef union _LARGE_INTEGER {
  struct {
    DWORD LowPart;
    LONG HighPart;
  } u;
  LONGLONG QuadPart;
} LARGE_INTEGER;
// The stand-in's counter runs at 10 MHz on the same clock as GetTickCount.
WIN32_API BOOL QueryPerformanceCounter(LARGE_INTEGER* count);
WIN32_API BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);

// ---------------------------------------------------------------- files and folders
typedef struct _FILETIME {
  DWORD dwLowDateTime;
  DWORD dwHighDateTime;
} FILETIME;

typedef struct _WIN32_FIND_DATAA {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwReserved0;
  DWORD dwReserved1;
  CHAR cFileName[MAX_PATH];
  CHAR cAlternateFileName[14];
} WIN32_FIND_DATAA, *LPWIN32_FIND_DATAA;
static_assert(sizeof(WIN32_FIND_DATAA) == 320, "x64 WIN32_FIND_DATAA");

#define FILE_ATTRIBUTE_READONLY 0x00000001
#define FILE_ATTRIBUTE_HIDDEN 0x00000002
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010
#define FILE_ATTRIBUTE_NORMAL 0x00000080
#define INVALID_FILE_ATTRIBUTES ((DWORD)-1)

WIN32_API HANDLE FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA data);
WIN32_API BOOL FindNextFileA(HANDLE find, LPWIN32_FIND_DATAA data);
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
#define CSIDL_FLAG_CREATE 0x8000
#define CSIDL_FLAG_MASK 0xFF00
#define SHGFP_TYPE_CURRENT 0
#define SHGFP_TYPE_DEFAULT 1

WIN32_API HRESULT SHGetFolderPathW(HWND owner, int csidl, HANDLE token, DWORD flags, LPWSTR path);

// ---------------------------------------------------------------- modules and resources
#define IS_INTRESOURCE(r) ((((ULONG_PTR)(r)) >> 16) == 0)
#define MAKEINTRESOURCEA(i) ((LPSTR)((ULONG_PTR)((WORD)(i))))
#define DLL_PROCESS_DETACH 0
#define DLL_PROCESS_ATTACH 1

typedef BOOL(CALLBACK* ENUMRESNAMEPROCA)(HMODULE module, LPCSTR type, LPSTR name, LONG_PTR param);

WIN32_API HMODULE GetModuleHandleA(LPCSTR moduleName);
WIN32_API DWORD GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size);
WIN32_API BOOL EnumResourceNamesA(HMODULE module, LPCSTR type, ENUMRESNAMEPROCA proc, LONG_PTR param);
WIN32_API HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type);
WIN32_API HGLOBAL LoadResource(HMODULE module, HRSRC resource);
WIN32_API LPVOID LockResource(HGLOBAL data);
WIN32_API DWORD SizeofResource(HMODULE module, HRSRC resource);

// ---------------------------------------------------------------- text conversion
#define CP_ACP 0
#define CP_UTF8 65001
#define MB_ERR_INVALID_CHARS 0x00000008
#define WC_ERR_INVALID_CHARS 0x00000080

WIN32_API UINT GetACP(void);
WIN32_API int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR text, int textLength,
                                  LPWSTR out, int outLength);
WIN32_API int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR text, int textLength,
                                  LPSTR out, int outLength, LPCSTR defaultChar, LPBOOL usedDefaultChar);

// ---------------------------------------------------------------- messages and timers
typedef struct tagPOINT {
  LONG x;
  LONG y;
} POINT, *LPPOINT;

typedef struct tagMSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
  DWORD lPrivate;
} MSG, *LPMSG;
static_assert(sizeof(MSG) == 48, "x64 MSG");

typedef void(CALLBACK* TIMERPROC)(HWND window, UINT message, UINT_PTR id, DWORD time);

#define WM_NULL 0x0000
#define WM_QUIT 0x0012
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_TIMER 0x0113
#define WM_USER 0x0400
#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001
#define PM_NOYIELD 0x0002
#define USER_TIMER_MINIMUM 0x0000000A
#define USER_TIMER_MAXIMUM 0x7FFFFFFF

WIN32_API UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC proc);
WIN32_API BOOL KillTimer(HWND window, UINT_PTR id);
WIN32_API BOOL PeekMessageA(LPMSG msg, HWND window, UINT filterMin, UINT filterMax, UINT remove);
WIN32_API BOOL GetMessageA(LPMSG msg, HWND window, UINT filterMin, UINT filterMax);
WIN32_API BOOL TranslateMessage(const MSG* msg);
WIN32_API LRESULT DispatchMessageA(const MSG* msg);
WIN32_API BOOL PostThreadMessageA(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam);
WIN32_API void PostQuitMessage(int exitCode);
WIN32_API DWORD GetMessageTime(void);
