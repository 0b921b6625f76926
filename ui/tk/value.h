#pragma once

#include <string>
#include <string_view>

struct Tcl_Obj;

namespace kiosk::tk {

// One word of a Tk command, or one result: owns a reference to a Tcl value.
// Text is real UTF-8 on this side and converted to Tcl's own form on the way in and out,
// so characters beyond U+FFFF and NUL survive the trip.
class Value {
public:
    Value(std::string_view utf8);  // NOLINT(google-explicit-constructor): words read as literals
    Value(const char* utf8)
        : Value(std::string_view(utf8)) {}  // NOLINT(google-explicit-constructor)
    Value(const std::string& utf8) : Value(std::string_view(utf8)) {}  // NOLINT
    Value(int number);  // NOLINT(google-explicit-constructor)

    // Takes a new reference to an existing Tcl value.
    static Value adopt(Tcl_Obj* object);

    Value(const Value& other);
    Value(Value&& other) noexcept;
    Value& operator=(Value other) noexcept;
    ~Value();

    std::string text() const;
    // Throws CommandError when the value is no integer.
    int to_int() const;
    // Throws CommandError when the value is no number.
    double to_double() const;
    Tcl_Obj* get() const noexcept { return object_; }

private:
    explicit Value(Tcl_Obj* object) noexcept;

    Tcl_Obj* object_;
};

}  // namespace kiosk::tk
