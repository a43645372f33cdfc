#pragma once
// Path names put together as text, without the standard library's
// filesystem layer (which would bring its locale and stream machinery into
// the door's program for two small jobs).
#include <string>
#include <string_view>

namespace tempora {

// `path` as an absolute path: as given when it starts at the root, else the
// current directory, a slash and `path` (nothing resolved or shortened).
// Throws Fault when the current directory cannot be had.
std::string AbsolutePath(const std::string& path);

// The path of `name` in the directory named in `path` ("dir/file" gives
// "dir/name", "file" gives "name").
std::string PathBeside(std::string_view path, std::string_view name);

// The directory part of `path`: "dir" of "dir/file", "/" of "/file", "." of
// a bare file name.
std::string DirectoryOf(std::string_view path);

// `relative` followed from the directory `dir`, its "." and ".." steps
// taken as text ("/usr/bin" and "../share/tempora" give
// "/usr/share/tempora"); nothing on disk is looked at.
std::string FollowFrom(std::string_view dir, std::string_view relative);

}  // namespace tempora
