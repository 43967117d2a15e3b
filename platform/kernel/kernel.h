// The KERNEL part of our Windows 3.x stand-in: profile files, file access, the module's file
// name, the Windows directory, temporary files, global memory and the tick count.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/kernel/basic_types.h"
#include "platform/kernel/handles.h"

namespace win {

// ---- Profile files ---------------------------------------------------------------------------
// A file name without a directory is taken in the Windows directory, and an existing file there
// is found whatever the case of its name. Sections and keys match without regard to case; blanks
// around keys and values are ignored. Every write reaches the disk at once, atomically, under an
// lock on the file's folder; lines the functions do not understand are kept as they are. A file
// is split once and kept split while it stays the same file; a leading UTF-8 byte-order mark is
// read as nothing, and CR, LF, CR LF and LF CR each end a line. A file that is not a regular file
// or is over 64 MiB reads as missing and is not written; one without its owner's write
// permission is not written.

// Copies the value (or the default when the key or section is missing) into buffer, cut to
// size - 1 bytes and zero-terminated; returns the number of bytes copied. The first matching
// section and key count; a null section or key reads as missing. A null fileName is WIN.INI.
DWORD GetPrivateProfileString(const char* section, const char* key, const char* defaultValue,
                              char* buffer, int size, const char* fileName);
// The leading decimal digits of the value (at most INT_MAX), 0 when it starts with none; the
// default when the key is missing.
UINT GetPrivateProfileInt(const char* section, const char* key, int defaultValue,
                          const char* fileName);
// Whether a value reads back from a profile file exactly as it is written: a read trims blanks
// and tabs around a value, as Windows does, and a line break or a zero byte would end it. Our own
// addition, for values that must come back whole (a password code).
bool ProfileValueReadsBack(std::string_view value);
// Writes key=value into section, creating both when needed. A null value deletes the key, a null
// key deletes the whole section, and all three null flushes (a no-op here: writes are never held
// back). Returns FALSE when the file cannot be written, and refuses (FALSE, file unchanged) what
// cannot be written as one line of its kind: a line break anywhere, ']' in the section, an empty
// key or one with '=' or starting with '[' or ';'. Blanks around a value are written; a read
// trims them, as in Windows.
BOOL WritePrivateProfileString(const char* section, const char* key, const char* value,
                               const char* fileName);

// A key for WritePrivateProfileKeys: its new value, or null to delete it.
struct PROFILEKEY {
  const char* key;
  const char* value;
};
// Our own addition: writes several keys of one section in one atomic rewrite of the file, all or
// nothing, with the rules of WritePrivateProfileString for each key; a key changed twice ends as
// its last change says. 0 when written (or when nothing needed to change), else errno: EINVAL for
// a null section or what WritePrivateProfileString refuses (nothing is written), EACCES for a file
// without its owner's write permission, EISDIR for a folder, and whatever the file system says.
int WritePrivateProfileKeys(const char* section, std::span<const PROFILEKEY> changes,
                            const char* fileName);

// ---- Files -----------------------------------------------------------------------------------

inline constexpr HFILE HFILE_ERROR{};
inline constexpr UINT kFileIoError = 0xFFFFFFFFu;  // what _lread/_lwrite return on failure

inline constexpr UINT OF_READ = 0x0000;
inline constexpr UINT OF_WRITE = 0x0001;
inline constexpr UINT OF_READWRITE = 0x0002;
inline constexpr UINT OF_SHARE_COMPAT = 0x0000;
inline constexpr UINT OF_SHARE_EXCLUSIVE = 0x0010;
inline constexpr UINT OF_SHARE_DENY_WRITE = 0x0020;
inline constexpr UINT OF_SHARE_DENY_READ = 0x0030;
inline constexpr UINT OF_SHARE_DENY_NONE = 0x0040;
inline constexpr UINT OF_DELETE = 0x0200;
inline constexpr UINT OF_CREATE = 0x1000;
inline constexpr UINT OF_EXIST = 0x4000;

struct OFSTRUCT {
  BYTE cBytes = 0;  // the structure is larger than a byte can count; unused
  BYTE fFixedDisk = 1;
  WORD nErrCode = 0;  // errno of the failure
  char szPathName[260] = {};
};

// Opens (OF_READ, OF_WRITE, OF_READWRITE), creates or truncates (OF_CREATE), tests (OF_EXIST:
// the file is closed again and a non-null handle that names no open file comes back) or deletes
// (OF_DELETE) a file. The sharing flags are accepted; Linux does not enforce them. Only a
// regular file is opened, and without waiting: a directory fails with EISDIR, a pipe, device or
// socket with EINVAL (a FIFO without its other end fails at once, with ENXIO when written).
HFILE OpenFile(const char* fileName, OFSTRUCT* info, UINT style);
inline constexpr int FILE_BEGIN = 0;
inline constexpr int FILE_CURRENT = 1;
inline constexpr int FILE_END = 2;
// The new position, or -1.
LONG _llseek(HFILE file, LONG offset, int origin);
// Bytes read (0 at the end of the file), or kFileIoError.
UINT _lread(HFILE file, void* buffer, UINT count);
// Bytes written, or kFileIoError.
UINT _lwrite(HFILE file, const void* buffer, UINT count);
// HFILE_ERROR always; the handle is gone afterwards.
HFILE _lclose(HFILE file);

// ---- Module, directories, temporary files -----------------------------------------------------

using HINSTANCE = std::uintptr_t;  // this platform runs one module per process

// The full path of the running executable, cut to size - 1 and zero-terminated; its length.
int GetModuleFileName(HINSTANCE module, char* buffer, int size);
// The Windows directory: $VISTREL_WINDOWS_DIR, else $XDG_CONFIG_HOME/vistrel, else
// ~/.config/vistrel (created on first write); no trailing separator. Its length, or the length
// the buffer would need.
UINT GetWindowsDirectory(char* buffer, UINT size);
// The folder of the user's own data files: $XDG_DATA_HOME, else ~/.local/share (a relative
// $XDG_DATA_HOME is ignored, as the XDG base directory rules say); no trailing separator. Its
// length, or the length the buffer would need.
UINT GetUserDataDirectory(char* buffer, UINT size);
// Creates a new empty file (mode 0600, exclusive create) named with the prefix in the temporary
// directory ($TMPDIR, else /tmp) and stores its path in tempFile (at least 144 bytes: a longer
// path fails); returns the unique number used, 0 on failure. drive is ignored; a non-zero unique
// is used as it is and no file is created.
UINT GetTempFileName(BYTE drive, const char* prefix, UINT unique, char* tempFile);

// ---- Global memory ---------------------------------------------------------------------------

inline constexpr UINT GMEM_FIXED = 0x0000;
inline constexpr UINT GMEM_MOVEABLE = 0x0002;
inline constexpr UINT GMEM_ZEROINIT = 0x0040;
inline constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;

// A zero-filled block whatever the flags; the null handle when memory is short (blocks over
// 1 GiB always fail).
HGLOBAL GlobalAlloc(UINT flags, DWORD bytes);
// The block's address; counts a lock. nullptr for a stale handle.
void* GlobalLock(HGLOBAL block);
// FALSE once the lock count is back at zero (as in Windows).
BOOL GlobalUnlock(HGLOBAL block);
// The null handle on success, the block itself when it could not be freed.
HGLOBAL GlobalFree(HGLOBAL block);
DWORD GlobalSize(HGLOBAL block);

// ---- Time ------------------------------------------------------------------------------------

// Milliseconds of the active clock (platform/kernel/clock.h).
DWORD GetTickCount();

}  // namespace win
