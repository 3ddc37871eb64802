/**
 * The assistants catalogue (networks and models), the user's assistants, assistant groups, the
 * marketplace of templates and the quick-chat setting.
 */
import { Hono, type Context } from 'hono';
import { type Deps, type Env, invalid, jsonBody, notFound, text } from '../http.ts';
import { LOCAL_NETWORK_ID, MARKETPLACE_AGENTS, MARKETPLACE_CATEGORIES, NETWORKS, findNetwork, marketplaceAgents, offersModel } from '../chat/catalog.ts';
import type { NewAssistant } from '../chat/chats.ts';
import { type Assistant, type AssistantSettings, MESSAGE_TYPES, isMessageType } from '../chat/model.ts';
import { profileOf, requireUser } from './account.ts';

const HEX_COLOR = /^#[0-9a-f]{6}$/i;
const MAX_TOKENS_CEILING = 32_768;

type Parsed = { ok: true; value: NewAssistant } | { ok: false; errors: Record<string, string[]> };

/**
 * Checks an assistant body. An edit (`existing`) keeps the network and model it has; a local
 * assistant needs only its model and is named after it when no name is given.
 */
function parseAssistant(body: Record<string, unknown>, folderOk: (id: string) => boolean, existing?: Assistant): Parsed {
  const errors: Record<string, string[]> = {};
  const network = findNetwork(existing?.networkId ?? body.neural_network_id);
  const raw = (typeof body.settings === 'object' && body.settings !== null ? body.settings : {}) as Record<string, unknown>;
  const local = network?.id === LOCAL_NETWORK_ID;
  const localModelId = local ? text(raw.local_model_id ?? raw.model).trim() || (existing?.settings.local_model_id ?? '') : '';
  // A local assistant's form always sends its model, also when editing; other edits keep theirs.
  const model = local ? localModelId : (existing?.settings.model ?? text(raw.model));
  const name = text(body.name).trim() || (local ? localModelId : '');

  if (!name) errors.name = ['The name field is required.'];
  if (!network) errors.neural_network_id = ['The selected neural network is invalid.'];
  else if (local && !localModelId) errors['settings.local_model_id'] = ['Choose a local model.'];
  else if (!existing && !offersModel(network, model)) errors['settings.model'] = ['The selected model is not offered by this network.'];
  const maxTokens = raw.max_tokens === undefined ? 4096 : raw.max_tokens;
  if (typeof maxTokens !== 'number' || !Number.isInteger(maxTokens) || maxTokens < 1 || maxTokens > MAX_TOKENS_CEILING) {
    errors['settings.max_tokens'] = [`The response length must be a whole number from 1 to ${MAX_TOKENS_CEILING}.`];
  }
  const temperature = raw.temperature === undefined ? 1 : raw.temperature;
  if (typeof temperature !== 'number' || !(temperature >= 0 && temperature <= 2)) errors['settings.temperature'] = ['The temperature must be between 0 and 2.'];
  const types = Array.isArray(raw.allowed_message_types) ? raw.allowed_message_types.filter(isMessageType) : ['text_to_text' as const];
  if (types.length === 0) errors['settings.allowed_message_types'] = [`Allow at least one of ${MESSAGE_TYPES.join(', ')}.`];
  const folderId = body.folder_id === undefined ? existing?.folderId ?? null : body.folder_id === null ? null : String(body.folder_id);
  if (folderId !== null && !folderOk(folderId)) errors.folder_id = ['The selected group is invalid.'];
  if (Object.keys(errors).length) return { ok: false, errors };

  const settings: AssistantSettings = {
    model,
    max_tokens: maxTokens as number,
    temperature: temperature as number,
    allowed_message_types: local ? ['text_to_text'] : [...new Set(types)],
    allowed_file_types: Array.isArray(raw.allowed_file_types) ? raw.allowed_file_types.filter((t): t is string => typeof t === 'string') : [],
  };
  if (local) settings.local_model_id = localModelId;
  const promptFile = typeof body.prompt_file_id === 'string' && body.prompt_file_id ? body.prompt_file_id : null;
  const image = typeof body.image === 'object' && body.image !== null ? (body.image as NewAssistant['image']) : null;
  return { ok: true, value: { name, prompt: text(body.prompt).trim(), promptFile, networkId: network!.id, settings, image, folderId } };
}

export function assistantRoutes(deps: Deps) {
  const { chats, present } = deps;
  const app = new Hono<Env>();
  const auth = requireUser(deps);
  for (const prefix of ['/assistant/*', '/marketplace/*']) app.use(prefix, auth);
  // "/user/*" is already signed in by the account routes.

  const ownGroup = (c: Context<Env>) => (id: string) => chats.assistantFolders.get(id)?.ownerId === c.get('user').id;

  app.get('/user/assistants-types', (c) => c.json({ data: NETWORKS }));

  app.get('/user/assistants', (c) => c.json({ data: chats.assistantsOf(c.get('user').id).map((a) => present.userAssistant(a)) }));

  app.post('/user/assistant/create', async (c) => {
    const parsed = parseAssistant(await jsonBody(c), ownGroup(c));
    if (!parsed.ok) return invalid(c, parsed.errors);
    return c.json({ data: present.userAssistant(chats.addAssistant(c.get('user').id, parsed.value)) }, 201);
  });

  app.post('/user/assistant/update/:id', async (c) => {
    const assistant = chats.assistantFor(c.get('user').id, c.req.param('id'));
    if (!assistant) return notFound(c, 'Assistant not found.');
    const parsed = parseAssistant(await jsonBody(c), ownGroup(c), assistant);
    if (!parsed.ok) return invalid(c, parsed.errors);
    Object.assign(assistant, parsed.value);
    return c.json({ data: present.userAssistant(assistant) });
  });

  app.delete('/user/assistant/delete/:id', (c) => {
    const assistant = chats.assistantFor(c.get('user').id, c.req.param('id'));
    if (!assistant) return notFound(c, 'Assistant not found.');
    assistant.deletedAt = chats.now();
    deps.announce.assistantDeleted(assistant);
    return c.json({ status: 'success' });
  });

  app.put('/user/profile/quick-chat', async (c) => {
    const user = c.get('user');
    const body = await jsonBody(c);
    const network = findNetwork(body.quick_chat_neural_network_id);
    const model = text(body.quick_chat_model);
    if (!network || !offersModel(network, model) || network.id === LOCAL_NETWORK_ID) {
      return invalid(c, { quick_chat_model: ['Choose a model that the network offers.'] });
    }
    user.quickChatNetworkId = network.id;
    user.quickChatModel = model;
    return c.json({ data: profileOf(user) });
  });

  // --- groups -------------------------------------------------------------------------------

  app.get('/assistant/folders', (c) => c.json({ data: chats.assistantFoldersOf(c.get('user').id).map((f) => present.assistantFolder(f)) }));

  const groupFields = (body: Record<string, unknown>, requireName: boolean) => {
    const errors: Record<string, string[]> = {};
    const name = body.name === undefined ? undefined : text(body.name).trim();
    if ((requireName || name !== undefined) && !name) errors.name = ['The name field is required.'];
    const color = body.color === undefined ? undefined : text(body.color);
    if (color !== undefined && !HEX_COLOR.test(color)) errors.color = ['The colour must look like #3b82f6.'];
    return { errors, name, color };
  };

  app.post('/assistant/folder/create', async (c) => {
    const { errors, name, color } = groupFields(await jsonBody(c), true);
    if (Object.keys(errors).length) return invalid(c, errors);
    return c.json({ data: present.assistantFolder(chats.addAssistantFolder(c.get('user').id, name!, color)) }, 201);
  });

  app.post('/assistant/folder/update/:id', async (c) => {
    const group = chats.assistantFolders.get(c.req.param('id'));
    if (group?.ownerId !== c.get('user').id) return notFound(c, 'Group not found.');
    const { errors, name, color } = groupFields(await jsonBody(c), false);
    if (Object.keys(errors).length) return invalid(c, errors);
    if (name !== undefined) group.name = name;
    if (color !== undefined) group.color = color;
    return c.json({ data: present.assistantFolder(group) });
  });

  app.delete('/assistant/folder/delete/:id', (c) => {
    const me = c.get('user').id;
    const group = chats.assistantFolders.get(c.req.param('id'));
    if (group?.ownerId !== me) return notFound(c, 'Group not found.');
    chats.assistantFolders.delete(group.id);
    for (const a of chats.assistantsOf(me)) if (a.folderId === group.id) a.folderId = null;
    return c.json({ status: 'success' });
  });

  app.post('/assistant/folder/reorder', async (c) => {
    const me = c.get('user').id;
    const list = (await jsonBody(c)).folders;
    if (!Array.isArray(list)) return invalid(c, { folders: ['The folders field must be a list.'] });
    for (const entry of list as { id?: unknown; sort_order?: unknown }[]) {
      const group = chats.assistantFolders.get(String(entry?.id));
      if (group?.ownerId !== me || typeof entry.sort_order !== 'number') return invalid(c, { folders: ['Every entry needs one of your groups and a sort_order.'] });
    }
    for (const entry of list as { id: string; sort_order: number }[]) chats.assistantFolders.get(String(entry.id))!.sortOrder = entry.sort_order;
    return c.json({ data: chats.assistantFoldersOf(me).map((f) => present.assistantFolder(f)) });
  });

  for (const [action, attach] of [['attach', true], ['detach', false]] as const) {
    app.get(`/assistant/folder/${action}/:group/:assistant`, (c) => {
      const me = c.get('user').id;
      const group = chats.assistantFolders.get(c.req.param('group'));
      const assistant = chats.assistantFor(me, c.req.param('assistant'));
      if (group?.ownerId !== me || !assistant) return notFound(c, 'Group or assistant not found.');
      if (attach) assistant.folderId = group.id;
      else if (assistant.folderId === group.id) assistant.folderId = null;
      return c.json({ status: 'success' });
    });
  }

  // --- marketplace --------------------------------------------------------------------------

  app.get('/marketplace/agents/categories', (c) => c.json({ data: MARKETPLACE_CATEGORIES.map((name) => ({ name })) }));

  app.get('/marketplace/agents', (c) => {
    const q = (name: string) => c.req.query(name) || undefined;
    return c.json({ data: marketplaceAgents({ category: q('category'), provider: q('provider'), search: q('search'), sort: q('sort') }) });
  });

  app.post('/marketplace/agents/:id/use', async (c) => {
    const agent = MARKETPLACE_AGENTS.find((a) => a.id === c.req.param('id'));
    if (!agent) return notFound(c, 'Agent not found.');
    const body = await jsonBody(c);
    const parsed = parseAssistant(
      { name: agent.name, prompt: agent.prompt, neural_network_id: body.neural_network_id, settings: { model: body.model }, folder_id: body.folder_id ?? null },
      ownGroup(c),
    );
    if (!parsed.ok) return invalid(c, parsed.errors);
    if (parsed.value.networkId === LOCAL_NETWORK_ID) return invalid(c, { neural_network_id: ['Templates run on the service’s networks.'] });
    return c.json({ data: present.userAssistant(chats.addAssistant(c.get('user').id, parsed.value)) }, 201);
  });

  return app;
}
