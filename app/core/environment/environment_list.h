#pragma once
// Values of environment variables: the "~" and "%" marks of expandable
// values, and ";"-separated lists of them (search paths).
#include <string>

// Position of the first element at or after start that equals item byte for
// byte; std::string::npos when the list is empty or none does.
std::string::size_type FindListItem(const std::string& list, const std::string& item, std::string::size_type start);

// Every "~" replaced by "%"; expandable is set when there was one.
std::string ExpandTildes(const std::string& text, bool& expandable);

// A leading "%" is dropped and marks the value expandable; then the tildes.
std::string PrepareEnvironmentValue(const std::string& value, bool& expandable);

// The list with the value added: in front with prepend, else at the end
// (after the list's own trailing ";" when it has one).
std::string AddListItem(const std::string& list, const std::string& value, bool prepend);

// The list without the value's characters at position, nor the ";" after them.
std::string RemoveListItem(const std::string& list, const std::string& value, std::string::size_type position);
