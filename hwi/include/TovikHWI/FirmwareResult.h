#pragma once

namespace tovik::hwi {

// Why a firmware download was refused or stopped.
enum class FirmwareError {
    None,
    NoDevice,          // no keyboard is open
    EmptyText,         // nothing to send
    NotARecord,        // a line does not start with ":" (a byte-order mark or blank first line too)
    LineTooLong,       // longer than the 999 characters a line may hold
    BadHexDigit,       // a character after ":" that is not a hexadecimal digit
    OddDigitCount,     // the digits after ":" do not form whole bytes
    RecordTooLong,     // more than the 62 bytes one report carries
    ByteCountMismatch, // the record's byte count does not match its data
    BadChecksum,       // the record's bytes do not sum to zero
    EmptyLine,         // an empty line with more text after it
    NoEndRecord,       // the records end without an end-of-file record: the file was cut off
    AfterEndRecord,    // a record after the end-of-file record
    WriteFailed,       // the keyboard did not take a report
};

// The outcome of a firmware download. Text errors are found before anything is sent.
struct FirmwareResult {
    FirmwareError error = FirmwareError::None;
    int line = 0;        // the line (counted from 1) that was refused or not sent; 0 when none
    int recordsSent = 0; // reports that went out

    explicit operator bool() const { return error == FirmwareError::None; }
};

} // namespace tovik::hwi
