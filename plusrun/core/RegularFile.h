#pragma once

#include <string>

// Why a path names nothing plusrun may open as a batch file or hand to SQL*Plus as a
// script: "is a FIFO (named pipe), not a regular file", "is a device, ...", "is a socket,
// ...", "is a folder, ..."; empty for a regular file (or a link to one) and for a path
// where nothing is. Asked before opening: a FIFO blocks its open until a writer comes, and
// a device such as /dev/zero never ends.
std::string NotRegularFileReason(const std::string& strPath);
