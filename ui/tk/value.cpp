#include "ui/tk/value.h"

#include <tcl.h>

#include <utility>

#include "ui/tk/errors.h"

namespace kiosk::tk {
namespace {

// Tcl's "utf-8" encoding turns 4-byte sequences into the surrogate pairs Tcl 8.6 stores
// internally, and NUL into its two-byte form; raw UTF-8 handed to Tcl would not be.
Tcl_Encoding utf8_encoding() {
    static const Tcl_Encoding encoding = Tcl_GetEncoding(nullptr, "utf-8");
    return encoding;
}

class DString {
public:
    DString() { Tcl_DStringInit(&string_); }
    DString(const DString&) = delete;
    DString& operator=(const DString&) = delete;
    ~DString() { Tcl_DStringFree(&string_); }
    Tcl_DString* get() { return &string_; }
    std::string_view view() {
        return {Tcl_DStringValue(&string_), static_cast<std::size_t>(Tcl_DStringLength(&string_))};
    }

private:
    Tcl_DString string_;
};

Tcl_Obj* new_text_object(std::string_view utf8) {
    DString converted;
    Tcl_ExternalToUtfDString(utf8_encoding(), utf8.data(), static_cast<int>(utf8.size()),
                             converted.get());
    const auto internal = converted.view();
    return Tcl_NewStringObj(internal.data(), static_cast<int>(internal.size()));
}

}  // namespace

Value::Value(std::string_view utf8) : Value(new_text_object(utf8)) {}
Value::Value(int number) : Value(Tcl_NewIntObj(number)) {}

Value::Value(Tcl_Obj* object) noexcept : object_(object) {
    Tcl_IncrRefCount(object_);
}

Value Value::adopt(Tcl_Obj* object) {
    return Value(object);
}

Value::Value(const Value& other) : Value(other.object_) {}
Value::Value(Value&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}

Value& Value::operator=(Value other) noexcept {
    std::swap(object_, other.object_);
    return *this;
}

Value::~Value() {
    if (object_ != nullptr) {
        Tcl_DecrRefCount(object_);
    }
}

std::string Value::text() const {
    int length = 0;
    const char* internal = Tcl_GetStringFromObj(object_, &length);
    DString converted;
    Tcl_UtfToExternalDString(utf8_encoding(), internal, length, converted.get());
    return std::string(converted.view());
}

int Value::to_int() const {
    int number = 0;
    if (Tcl_GetIntFromObj(nullptr, object_, &number) != TCL_OK) {
        throw CommandError("expected an integer but got \"" + text() + "\"");
    }
    return number;
}

double Value::to_double() const {
    double number = 0;
    if (Tcl_GetDoubleFromObj(nullptr, object_, &number) != TCL_OK) {
        throw CommandError("expected a number but got \"" + text() + "\"");
    }
    return number;
}

}  // namespace kiosk::tk
