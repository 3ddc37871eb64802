/**
 * The English table: it holds every key, and its shape is the type of every other language's table
 * and of the keys that `t` accepts. One file per area; a new area is one more line here plus one
 * file per language.
 */
import assistants from './assistants';
import auth from './auth';
import chat from './chat';
import chat_list from './chat_list';
import chat_view from './chat_view';
import common from './common';
import contacts from './contacts';
import debug_logs from './debug_logs';
import errors from './errors';
import local_chat from './local_chat';
import local_models from './local_models';
import message_text from './message_text';
import notifications from './notifications';
import screens from './screens';
import send from './send';
import shell from './shell';
import system from './system';
import titlebar from './titlebar';
import update from './update';

const en = { assistants, auth, chat, chat_list, chat_view, common, contacts, debug_logs, errors, local_chat, local_models, message_text, notifications, screens, send, shell, system, titlebar, update };

export default en;
