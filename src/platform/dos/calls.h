// The DOS calls of dos.h as the files of the DOS layer build them, without
// the trace: dos.cpp gives each to the programs and traces it there, and the
// calls that the DOS layer makes itself (current_dir asks get_current_dir)
// stay out of the trace. What each call does is told in dos.h.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/dos/dos.h"

namespace dos::calls {

// dos_files.cpp
int open(std::string_view name, OpenMode mode, Handle* h);
int create(std::string_view name, Handle* h);
int read(Handle h, void* buf, uint32_t n, uint32_t* got);
int write(Handle h, const void* buf, uint32_t n, uint32_t* written);
int truncate(Handle h);
int lock(Handle h);
int close(Handle h);
int seek(Handle h, int32_t offset, int whence, int32_t* new_pos);
int file_length(Handle h, int32_t* length);
int erase(std::string_view name);
int replace(std::string_view from, std::string_view to);
int get_device_info(Handle h, uint16_t* info);
int set_device_info(Handle h, uint16_t info);
void files_reset();

// dos_dirs.cpp
int make_dir(std::string_view path);
int get_attributes(std::string_view name, uint8_t* attr);
int truename(std::string_view path, std::string* full);

// dos_find.cpp
int find_first(std::string_view pattern, uint8_t attr, FindData* data);
int find_next(FindData* data);
void find_reset();

// dos_system.cpp
long process_id();
bool process_running(long id);
uint8_t current_drive();
int select_drive(uint8_t drive);
int get_current_dir(uint8_t drive, std::string* path);
std::string current_dir();
int change_dir(std::string_view path);
int32_t disk_free(uint8_t drive);
int32_t disk_size(uint8_t drive);
std::string get_env(std::string_view name);
int exec(std::string_view program, std::string_view command_line);
int last_exit_code();
void reset();

}  // namespace dos::calls
