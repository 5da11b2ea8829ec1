#pragma once
// Byte vectors: conversion from and to strings and hexadecimal text, whole-file reading and
// writing, and big-endian packing of integers up to 128 bits.  Pure functions, any thread.
// Bad input raises std::invalid_argument or std::out_of_range with a clear text (a read
// outside the vector included); file failures raise std::runtime_error.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace core {

using u8vector = std::vector<uint8_t>;
// Packed values are exact up to 96 bits and more, so the general forms work on 128 bits.
using uint128 = unsigned __int128;
using int128 = __int128;

// Byte i is the code of character i; a character 0 cannot be converted (invalid_argument).
u8vector string_to_u8vector(std::string_view s);
// The bytes before the first 0 byte, one character each.
std::string u8vector_to_string(std::span<const uint8_t> v);
std::string u8vector_to_hexstring(std::span<const uint8_t> v);
// Pairs of hexadecimal digits (either case); odd length raises out_of_range, a pair that is
// not two hexadecimal digits invalid_argument.
u8vector hexstring_to_u8vector(std::string_view s);

// Writes through a temporary file beside path that is renamed into place, so path holds either
// its old content or all of v.
void u8vector_to_file(std::span<const uint8_t> v, const std::string& path);
// nullopt when nothing exists at path.
std::optional<u8vector> file_to_u8vector(const std::string& path);

// General packing, big-endian, bytecount 0 … 16.  Readers raise out_of_range unless
// offset + bytecount <= size of v.  Writers keep the low bytecount bytes of n (two's complement
// for negative n).
uint128 u8vector_to_uXX(std::span<const uint8_t> v, std::size_t bytecount, std::size_t offset = 0);
u8vector uXX_to_u8vector(int128 n, std::size_t bytecount);
int128 uXX_to_sXX(uint128 u, std::size_t bytecount);
uint128 sXX_to_uXX(int128 s, std::size_t bytecount);
int128 u8vector_to_sXX(std::span<const uint8_t> v, std::size_t bytecount, std::size_t offset = 0);
u8vector sXX_to_u8vector(int128 s, std::size_t bytecount);

// All bytes big-endian; leading zero bytes aside, at most 16 bytes (else out_of_range).
uint128 u8vector_to_integer(std::span<const uint8_t> v);
// Shortest big-endian form; one byte 0 for 0.
u8vector integer_to_u8vector(uint128 n);

inline uint64_t u8vector_to_u16(std::span<const uint8_t> v, std::size_t offset = 0) {
  return uint64_t(u8vector_to_uXX(v, 2, offset));
}
inline uint64_t u8vector_to_u24(std::span<const uint8_t> v, std::size_t offset = 0) {
  return uint64_t(u8vector_to_uXX(v, 3, offset));
}
inline uint64_t u8vector_to_u32(std::span<const uint8_t> v, std::size_t offset = 0) {
  return uint64_t(u8vector_to_uXX(v, 4, offset));
}
inline uint64_t u8vector_to_u48(std::span<const uint8_t> v, std::size_t offset = 0) {
  return uint64_t(u8vector_to_uXX(v, 6, offset));
}
inline uint64_t u8vector_to_u64(std::span<const uint8_t> v, std::size_t offset = 0) {
  return uint64_t(u8vector_to_uXX(v, 8, offset));
}
inline uint128 u8vector_to_u96(std::span<const uint8_t> v, std::size_t offset = 0) {
  return u8vector_to_uXX(v, 12, offset);
}

inline int64_t u8vector_to_s16(std::span<const uint8_t> v, std::size_t offset = 0) {
  return int64_t(u8vector_to_sXX(v, 2, offset));
}
inline int64_t u8vector_to_s24(std::span<const uint8_t> v, std::size_t offset = 0) {
  return int64_t(u8vector_to_sXX(v, 3, offset));
}
inline int64_t u8vector_to_s32(std::span<const uint8_t> v, std::size_t offset = 0) {
  return int64_t(u8vector_to_sXX(v, 4, offset));
}
inline int64_t u8vector_to_s48(std::span<const uint8_t> v, std::size_t offset = 0) {
  return int64_t(u8vector_to_sXX(v, 6, offset));
}
inline int64_t u8vector_to_s64(std::span<const uint8_t> v, std::size_t offset = 0) {
  return int64_t(u8vector_to_sXX(v, 8, offset));
}
inline int128 u8vector_to_s96(std::span<const uint8_t> v, std::size_t offset = 0) {
  return u8vector_to_sXX(v, 12, offset);
}

inline u8vector u16_to_u8vector(int128 n) {
  return uXX_to_u8vector(n, 2);
}
inline u8vector u24_to_u8vector(int128 n) {
  return uXX_to_u8vector(n, 3);
}
inline u8vector u32_to_u8vector(int128 n) {
  return uXX_to_u8vector(n, 4);
}
inline u8vector u48_to_u8vector(int128 n) {
  return uXX_to_u8vector(n, 6);
}
inline u8vector u64_to_u8vector(int128 n) {
  return uXX_to_u8vector(n, 8);
}
inline u8vector u96_to_u8vector(int128 n) {
  return uXX_to_u8vector(n, 12);
}

inline u8vector s16_to_u8vector(int128 s) {
  return sXX_to_u8vector(s, 2);
}
inline u8vector s24_to_u8vector(int128 s) {
  return sXX_to_u8vector(s, 3);
}
inline u8vector s32_to_u8vector(int128 s) {
  return sXX_to_u8vector(s, 4);
}
inline u8vector s48_to_u8vector(int128 s) {
  return sXX_to_u8vector(s, 6);
}
inline u8vector s64_to_u8vector(int128 s) {
  return sXX_to_u8vector(s, 8);
}
inline u8vector s96_to_u8vector(int128 s) {
  return sXX_to_u8vector(s, 12);
}

}  // namespace core
