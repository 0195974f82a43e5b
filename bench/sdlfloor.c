/* The floor of a first frame: a bare SDL program that opens a window as
 * the suite's window backend does (SDL's software renderer, a streaming
 * texture of 640 x 480 scaled by the same whole factor), presents one frame
 * of a plain picture and tells it on standard error in the backend's form,
 * "ZEVANORT_FIRST_FRAME floor <seconds since 1970>". It then waits until it
 * is ended. bench/firstframe.py sets each program's first frame against it.
 */
#include <SDL.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

int main(int argc, char** argv) {
  (void)argc;
  (void)argv;
  const int w = 640, h = 480;
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
  SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "software", SDL_HINT_DEFAULT);
  SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Rect r;
  int f = 1;
  if (SDL_GetDisplayUsableBounds(0, &r) == 0) {
    f = r.w / w < (r.h - 40) / h ? r.w / w : (r.h - 40) / h;
    if (f < 1) f = 1;
  }
  SDL_Window* win = SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w * f, h * f,
                                     SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
  SDL_Renderer* ren = win ? SDL_CreateRenderer(win, -1, 0) : NULL;
  SDL_Texture* tex = ren ? SDL_CreateTexture(ren, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h) : NULL;
  if (!tex) {
    fprintf(stderr, "SDL: %s\n", SDL_GetError());
    return 1;
  }
  uint32_t* pixels = malloc((size_t)w * h * 4);
  for (int i = 0; i < w * h; ++i) pixels[i] = (i / w) % 2 ? 0xFFAAAAAAu : 0xFF0000AAu;
  SDL_UpdateTexture(tex, NULL, pixels, w * 4);
  SDL_SetRenderDrawColor(ren, 0, 0, 0, 255);
  SDL_RenderClear(ren);
  SDL_RenderCopy(ren, tex, NULL, NULL);
  SDL_RenderPresent(ren);
  struct timespec t;
  clock_gettime(CLOCK_REALTIME, &t);
  fprintf(stderr, "ZEVANORT_FIRST_FRAME floor %lld.%06ld\n", (long long)t.tv_sec, t.tv_nsec / 1000);
  fflush(stderr);
  SDL_Event e;
  while (SDL_WaitEvent(&e))
    if (e.type == SDL_QUIT) break;
  SDL_Quit();
  return 0;
}
