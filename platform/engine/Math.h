// Small vector, rotation and colour types of the scene.
#pragma once

#include <array>
#include <cmath>

namespace platform {

struct Vector2 {
  float x = 0, y = 0;
  constexpr Vector2() = default;
  constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}
  constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
  // Compares exactly, with no tolerance: vectors that differ by rounding are unequal.
  constexpr bool operator==(const Vector2&) const = default;
  float Length() const { return std::sqrt(x * x + y * y); }
};

struct Vector3 {
  float x = 0, y = 0, z = 0;
  constexpr Vector3() = default;
  // z may be left out, which puts the point in the plane z = 0.
  constexpr Vector3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
  constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vector3 operator-() const { return {-x, -y, -z}; }
  constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
  // s = 0 gives infinities or NaN, so AngleAxis checks the length before it divides.
  constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
  constexpr Vector3& operator+=(Vector3 o) { return *this = *this + o; }
  constexpr bool operator==(const Vector3&) const = default;
  static constexpr Vector3 Zero() { return {0, 0, 0}; }
  static constexpr Vector3 One() { return {1, 1, 1}; }
  static constexpr Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  static constexpr float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  // Order matters: X cross Y is (0, 0, 1), Y cross X is (0, 0, -1).
  static constexpr Vector3 Cross(Vector3 a, Vector3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  float Length() const { return std::sqrt(Dot(*this, *this)); }
  static float Distance(Vector3 a, Vector3 b) { return (a - b).Length(); }
  // t is not clamped, unlike in Slerp: from 0 to 10, t = 1.5 gives 15.
  static Vector3 Lerp(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }
};

struct Vector4 {
  float x = 0, y = 0, z = 0, w = 0;
  constexpr bool operator==(const Vector4&) const = default;
};

// Linear RGBA, each channel 0..1.
struct Color {
  // The default is opaque white, the same as Material gives for an unset colour.
  float r = 1, g = 1, b = 1, a = 1;
  constexpr bool operator==(const Color&) const = default;
  static constexpr Color White() { return {1, 1, 1, 1}; }
  static constexpr Color Black() { return {0, 0, 0, 1}; }
  static constexpr Color Clear() { return {0, 0, 0, 0}; }
};

// Unit quaternion. Euler angles are in degrees, applied Z, then X, then Y.
struct Quaternion {
  float x = 0, y = 0, z = 0, w = 1;
  // q and -q turn a vector the same way but compare unequal here.
  constexpr bool operator==(const Quaternion&) const = default;
  static constexpr Quaternion Identity() { return {0, 0, 0, 1}; }
  static Quaternion Euler(Vector3 degrees);
  static Quaternion AngleAxis(float degrees, Vector3 axis);
  // The spherical blend from a to b, t clamped to 0..1, the shorter way round; normalised.
  static Quaternion Slerp(Quaternion a, Quaternion b, float t);
  Vector3 EulerAngles() const;
  // Flipping the axis undoes the turn. This holds for unit length, as nothing is divided by the
  // squared length.
  Quaternion Inverse() const { return {-x, -y, -z, w}; }
  // a * b turns by b first, then by a.
  Quaternion operator*(const Quaternion& o) const;
  Vector3 operator*(Vector3 v) const;
};

// Column-major 4x4 affine matrix: m[column][row].
struct Matrix4x4 {
  // Starts as all zeros, not as the identity. Columns 0 to 2 hold the images of the three axes,
  // column 3 the translation.
  std::array<std::array<float, 4>, 4> m{};
  static Matrix4x4 Identity();
  // Scale acts first, then rotation, then translation: without rotation, a scale of 2 and an
  // offset of 10 take x = 3 to 16.
  static Matrix4x4 TRS(Vector3 t, Quaternion r, Vector3 s);
  Matrix4x4 operator*(const Matrix4x4& o) const;
  // Adds the translation, so it suits positions.
  Vector3 MultiplyPoint(Vector3 p) const;
  // Leaves the translation out, so it suits directions and offsets.
  Vector3 MultiplyVector(Vector3 v) const;
  // Takes the bottom row to be 0, 0, 0, 1 and does not read it.
  Matrix4x4 InverseAffine() const;
};

}  // namespace platform
