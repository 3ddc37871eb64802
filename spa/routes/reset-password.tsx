import { ResetPasswordScreen } from '@/screens/auth/ResetPasswordScreen';

export default ResetPasswordScreen;
