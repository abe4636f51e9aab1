// The record of an archive kept in its application's INI file ([data]
// arcsize and arccrc, see config/app_list.h): its length and the CRC-64 of
// all its bytes, taken by `mkpkg medium` when it wrote the archive.
//
// The checksum packet inside an archive (archive_checksum.h) sits at the
// archive's end, so an archive cut short or with its last bytes zeroed
// loses the packet and reads as an archive made before checksums. The
// record lives in another file and catches exactly that. It looks only at
// the archive file's bytes, whatever their coding.
#pragma once

#include <string>

#include "config/app_list.h"

// The record of the archive file at path. Errors opening or reading the
// file ("Cannot open file %s") pass through.
ArchiveRecord RecordArchive(const std::string& path);

// Nothing when record is empty (a medium made before records). Otherwise
// the file at path must match it, or Exception is raised before anything
// else is done with the archive:
//   the archive <path> is damaged: it has <n> bytes, the medium records <m>
//   the archive <path> is damaged: its CRC-64 is <x>, the medium records <y>
//   the archive <path> has a record that is not understood: [data] <key>=<value>
// The length is compared first, so a cut archive is refused without being
// read; the CRC-64 then takes one pass over the file. Returns whether the
// CRC-64 was checked: then every byte of the archive is known to be as
// written, and the checksum packet inside it need not be read again.
bool VerifyArchiveRecord(const std::string& path, const ArchiveRecord& record);
