// The keys and the mouse of a window, as its thread (or the launcher's
// channel) hands them to the program's polls: the keys wait as in the
// BIOS buffer, the mouse keeps every button change with the place where it
// happened, and a poll that finds nothing waits briefly, so that a waiting
// dialog costs next to no processor time. The window backend and the
// backend of the launcher's children share it.
//
// For the launcher, which passes its window's keys on to the program it
// runs: keys given to a child stay held until the child reports them read,
// and those it did not read come first again for the next program.
#pragma once

#include <cstddef>
#include <cstdint>

namespace video::inq {

// Nothing queued, no button down, the pointer at (x, y).
void reset(int x, int y);

// Feeding, from any thread. A key that finds the buffer full (30 bytes, an
// extended key taking two, keys held by a child included) is dropped.
void push_key(uint8_t k);
void push_ext(uint8_t scan);
// The pointer moved; a button went down or up there (buttons after it).
void pointer_at(int x, int y);
void button_change(int x, int y, int buttons);
// The program put the pointer there (mouse function 4): the next read
// reports it there, and not as a move.
void put_pointer(int x, int y);
// The wheel turned (notches, negative up); take_wheel answers the notches
// since it last answered.
void wheel(int notches);
int take_wheel();
// The pointer now and its buttons.
void pointer_now(int* x, int* y, int* buttons);
// Forgets the button changes not reported yet (a new program takes over).
void forget_changes();
// Waiters look again now (an end or a close was asked for).
void wake();

// The program's polls.
bool key_pressed();
uint8_t read_key();
bool can_answer();
// Mouse function 3: a button change not reported yet comes first, with the
// place where it happened; then the pointer as it is now.
void mouse_read(int* x, int* y, int* buttons);
// Called after each key the program read (null: none).
void set_read_hook(void (*hook)());

// Passing keys on: moves up to max queued keys to out, held as given.
size_t give_keys(uint8_t* out, size_t max);
// The child read n of the keys given to it.
void keys_taken(size_t n);
// The child is done: the keys given to it and not read are queued first.
void take_back_keys();

}  // namespace video::inq
