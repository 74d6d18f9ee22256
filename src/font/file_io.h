#pragma once

#include <sys/types.h>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kestrova {

// Block transfers that either complete or end the program through FailInOut: a file operation
// that fails is never passed over or reported as success.

// Writes every byte at `offset`, leaving the file position alone.
void WriteBlockAt(int fd, std::span<const std::uint8_t> bytes, off_t offset);

// Writes every byte at the file position.
void WriteBlock(int fd, std::string_view bytes);

// Cuts a regular file that is longer than `length` down to it; other files stay as they are.
void TruncateBeyond(int fd, off_t length);

// Fills `bytes` from `offset`; a file that ends first is "read past end of file".
void ReadBlockAt(int fd, std::span<std::uint8_t> bytes, off_t offset);

// Closes a descriptor that was written to; a failing close can mean lost data.
void CloseOrFail(int fd);

// Opens an existing file for reading and writing, as the font file always is; -1 with errno
// set when it cannot be.
int OpenForReadAndWrite(const std::string& fileName);

// "dir/" of "dir/x.fon", "" of "x.fon": the start of a name beside the file in its directory.
std::string DirectoryPrefix(std::string_view fileName);

// Makes a new or changed name in the file's directory reach the disk. A directory that cannot
// be synced changes nothing for the caller, whose file is complete either way.
void SyncDirectoryOf(std::string_view fileName);

// A descriptor owned by one scope. When the program ends early on the way it is closed without
// a check; the normal path hands it to CloseOrFail through Release.
struct OwnedDescriptor {
  int fd = -1;

  explicit OwnedDescriptor(int descriptor) : fd(descriptor) {}
  OwnedDescriptor(const OwnedDescriptor&) = delete;
  OwnedDescriptor& operator=(const OwnedDescriptor&) = delete;
  ~OwnedDescriptor();

  int Release();
};

}  // namespace kestrova
