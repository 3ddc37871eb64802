// @vitest-environment happy-dom
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { apiClient } from '@/api/client';
import { NotificationsModel } from '@/model/notifications/notifications';
import { fakeAdapter, type FakeRequest } from '@/test/fake-http';
import { renderScreen } from '@/test/render';
import { NotificationsScreen } from './NotificationsScreen';

const original = apiClient.defaults.adapter;
let requests: FakeRequest[];

function serve(list: object[], unread: number) {
  const fake = fakeAdapter((r) => {
    if (r.method === 'GET' && r.url.endsWith('/api/v2/notifications')) return { status: 200, data: { data: list, unread_count: unread } };
    return { status: 200, data: { status: 'success' } };
  });
  apiClient.defaults.adapter = fake.adapter;
  requests = fake.requests;
}

const n = (id: number, type: string, data: object, isRead = false) => ({ id, type, is_read: isRead, created_at: '2025-03-01T10:00:00Z', data });

beforeEach(() => NotificationsModel.reset());
afterEach(() => {
  if (original) apiClient.defaults.adapter = original;
  NotificationsModel.reset();
});

describe('the notification list', () => {
  it('shows each text, offers answers only to pending invitations, and accepting marks the notification read', async () => {
    serve([
      n(1, 'chat_invite', { from_user: 'tess', chat_uuid: 'c7', chat_name: 'Plans' }),
      n(2, 'chat_invite', { from_user: 'tess', chat_uuid: 'c8', chat_name: 'Old', invite_pending: false }),
      n(3, 'contact_request', { from_user: 'bob', from_user_id: 4 }),
    ], 3);
    const view = await renderScreen(<NotificationsScreen />, { at: '/notifications' });
    await view.settle();
    const rows = view.qa('[data-testid="notification-row"]');
    expect(rows.map((r) => r.querySelector('.notification__text')?.textContent)).toEqual([
      'tess invited you to chat "Plans"',
      'tess invited you to chat "Old"',
      'bob wants to add you to their contacts',
    ]);
    expect(rows.map((r) => r.querySelectorAll('button').length)).toEqual([3, 1, 3]);
    await view.click(rows[0]!.querySelectorAll('button')[1]!);
    await view.settle();
    expect(requests.filter((r) => r.method === 'POST' || r.method === 'PATCH').map((r) => `${r.method} ${r.url.split('|')[1]}`)).toEqual([
      'POST /api/v1/chat/group/invites/c7/accept',
      'PATCH /api/v2/notifications/1/read',
    ]);
    expect(NotificationsModel.store.getState().unreadCount).toBe(2);
  });

  it('pressing a notification marks it read and opens its chat', async () => {
    serve([n(1, 'mention_in_chat', { from_user: 'tess', chat_uuid: 'c1', chat_name: 'Team' })], 1);
    const routes = [{ path: '/notifications', element: <NotificationsScreen /> }, { path: '/chat', element: <p>chat</p> }];
    const view = await renderScreen(routes, { at: '/notifications' });
    await view.settle();
    await view.click(view.q('.notification__main')!);
    expect(view.location()).toBe('/chat?id=c1');
    expect(NotificationsModel.store.getState().unreadCount).toBe(0);
  });
});
