// SPDX-FileCopyrightText: 2026 The Rebondo authors
// SPDX-License-Identifier: MIT
//
// A delay line for the simulated internet (tools/nat-net): every packet that
// an nftables rule hands to NFQUEUE queue QUEUE is let through DELAY_MS after
// it came, in the order it came. It stands in for netem's delay, which this
// kind of kernel may lack; loss is nftables' own (numgen random).
//
//   delay-line QUEUE DELAY_MS        (until SIGTERM or SIGINT)
//
// Only the packets' ids are kept (the kernel holds the packets), in a ring;
// when the ring is full a packet goes at once rather than waiting. On its
// end, whatever waits is let through, and the counts go to stderr.
#define _GNU_SOURCE  // ppoll
#include <arpa/inet.h>
#include <errno.h>
#include <libnetfilter_queue/libnetfilter_queue.h>
#include <linux/netfilter.h>
#include <poll.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <time.h>

enum {
  RING_SIZE = 1 << 16,             // packets waiting at once, at most
  KERNEL_QUEUE_MAX = 1 << 14,      // packets the kernel holds for us
  RECEIVE_BUFFER = 8 << 20,        // bytes of socket buffer for the queue's messages
  MESSAGE_MAX = 1 << 16,
};
static const int64_t NS_PER_MS = 1000000;
static const int64_t NS_PER_S = 1000000000;
static const int64_t IDLE_NS = 1000000000;  // poll wakes at least this often

static struct {
  uint32_t id;
  int64_t due;
} ring[RING_SIZE];
static unsigned head, tail;  // waiting: ring[head .. tail), indices mod RING_SIZE
static int64_t delay_ns;
static unsigned long delayed, overflowed;
static volatile sig_atomic_t stopping;

static int64_t now_ns(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (int64_t)t.tv_sec * NS_PER_S + t.tv_nsec;
}

static void let_through(struct nfq_q_handle *queue, uint32_t id) {
  nfq_set_verdict(queue, id, NF_ACCEPT, 0, NULL);
}

static int on_packet(struct nfq_q_handle *queue, struct nfgenmsg *message, struct nfq_data *packet, void *data) {
  (void)message;
  (void)data;
  struct nfqnl_msg_packet_hdr *header = nfq_get_msg_packet_hdr(packet);
  if (!header) return 0;
  uint32_t id = ntohl(header->packet_id);
  if (tail - head >= RING_SIZE) {
    overflowed++;
    let_through(queue, id);
    return 0;
  }
  ring[tail % RING_SIZE].id = id;
  ring[tail % RING_SIZE].due = now_ns() + delay_ns;
  tail++;
  delayed++;
  return 0;
}

static void on_signal(int signal_number) {
  (void)signal_number;
  stopping = 1;
}

int main(int argc, char **argv) {
  char *end = NULL;
  long queue_number = argc == 3 ? strtol(argv[1], &end, 10) : -1;
  if (argc != 3 || *end || queue_number < 0 || queue_number > 65535) {
    fprintf(stderr, "usage: delay-line QUEUE DELAY_MS\n");
    return 2;
  }
  double delay_ms = strtod(argv[2], &end);
  if (*end || delay_ms < 0) {
    fprintf(stderr, "delay-line: %s: not a delay in milliseconds\n", argv[2]);
    return 2;
  }
  delay_ns = (int64_t)(delay_ms * NS_PER_MS);
  struct sigaction action = {0};
  action.sa_handler = on_signal;
  sigaction(SIGTERM, &action, NULL);
  sigaction(SIGINT, &action, NULL);

  struct nfq_handle *handle = nfq_open();
  if (!handle) {
    perror("delay-line: nfq_open");
    return 1;
  }
  struct nfq_q_handle *queue = nfq_create_queue(handle, (uint16_t)queue_number, on_packet, NULL);
  if (!queue || nfq_set_mode(queue, NFQNL_COPY_META, 0) < 0) {
    perror("delay-line: queue");
    return 1;
  }
  nfq_set_queue_maxlen(queue, KERNEL_QUEUE_MAX);
  nfnl_rcvbufsiz(nfq_nfnlh(handle), RECEIVE_BUFFER);
  int fd = nfq_fd(handle);
  static char message[MESSAGE_MAX];

  while (!stopping) {
    int64_t now = now_ns();
    while (head != tail && ring[head % RING_SIZE].due <= now) {
      let_through(queue, ring[head % RING_SIZE].id);
      head++;
    }
    int64_t wait = head != tail ? ring[head % RING_SIZE].due - now : IDLE_NS;
    struct timespec timeout = {(time_t)(wait / NS_PER_S), (long)(wait % NS_PER_S)};
    struct pollfd readable = {fd, POLLIN, 0};
    int ready = ppoll(&readable, 1, &timeout, NULL);
    if (ready < 0 && errno != EINTR) {
      perror("delay-line: ppoll");
      break;
    }
    if (ready > 0) {
      ssize_t n;
      while ((n = recv(fd, message, sizeof message, MSG_DONTWAIT)) > 0) nfq_handle_packet(handle, message, (int)n);
    }
  }
  for (; head != tail; head++) let_through(queue, ring[head % RING_SIZE].id);
  fprintf(stderr, "delay-line: %lu packets delayed %.1f ms, %lu let through at once (ring full)\n",
          delayed, delay_ms, overflowed);
  nfq_destroy_queue(queue);
  nfq_close(handle);
  return 0;
}
